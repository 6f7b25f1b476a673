#pragma once
// The program users window TLoginUserForm ("登陆用户管理"): the users of
// table UserList with their delete-order passwords in a grid and in edits,
// and the two switches of table machine. The data module enables or
// disables the user-name edit as rows scroll; the window's logic is
// app/forms/LoginUser.h.
#include <string>

#include "platform/controls/FormState.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DBNavPlus.h"

namespace quillo {

class TLoginUserFormState : public TFormState {
 public:
  TLoginUserFormState() : TFormState("TLoginUserForm") {
    SetCaption("登陆用户管理");
    DBCheckBox1.SetCaption("启用打开软件时需要登陆密码");
    DBCheckBox2.SetCaption("启用删除订单操作时需要密码");
    CloseBtn.SetCaption("退出");
    // Passwords never show: masked in the edits, "****" in the grid.
    DBEdit3.PasswordChar = '*';
    DBEdit4.PasswordChar = '*';
  }

  TCheckBoxState DBCheckBox1{this, "DBCheckBox1"};  // machine.ISLOGIN
  TCheckBoxState DBCheckBox2{this, "DBCheckBox2"};  // machine.ISDELDD
  TDBGridState DBGridEh1{this, "DBGridEh1"};
  TEditState NameEdit{this, "NameEdit"};  // UserName, 用 户 名：
  TEditState DBEdit2{this, "DBEdit2"};    // CHName, 用户姓名：
  TEditState DBEdit3{this, "DBEdit3"};    // PWD, 登陆密码：
  TEditState DBEdit4{this, "DBEdit4"};    // DELDDPWD, 删除订单密码：
  TDBNavPlus DBNavPlus1{this, "DBNavPlus1"};
  TButtonState CloseBtn{this, "CloseBtn"};

  // Whose row the window guards (its name edit stays disabled, it cannot be
  // deleted, its delete-order password is taken on "退出"): the logged-in
  // operator, or without a login the first user of the table.
  std::string OperatorName;
};

}  // namespace quillo
