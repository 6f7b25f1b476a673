#pragma once
// TUserSetForm ("用户设置"): the marketplace accounts of table logintable
// (through the data module's USERQ) that the collection browser logs in
// with. Passwords are typed only through "设置密码", stored scrambled, and
// never shown.
#include <memory>
#include <vector>

#include "platform/data/DBControlLink.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DBNavPlus.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TDataModule1;

// The longest password (GBK bytes) whose scrambled text fits logintable.PWD.
inline constexpr std::size_t kMaxAccountPasswordBytes = 49;

class TUserSetForm : public TFormState {
 public:
  // The window reference is set while the window exists.
  explicit TUserSetForm(TDataModule1& dm);
  ~TUserSetForm() override;

  TDBGridState DBGridEh1{this, "DBGridEh1"};
  TEditState DBEdit1{this, "DBEdit1"};  // USERNAME, 登陆用户名：
  TEditState DBEdit2{this, "DBEdit2"};  // PWD, 登陆密码： masked, disabled
  TButtonState SETPWDBtn{this, "SETPWDBtn"};
  TComboBoxState DBComboBox1{this, "DBComboBox1", TComboBoxStyle::DropDownList};  // LOGINWEB
  TDBNavPlus DBNavPlus1{this, "DBNavPlus1"};
  TButtonState CloseBtn{this, "CloseBtn"};

  void FormShow() override;
  void FormClose() override;
  void DBNavPlus1BeforeAction(TNavigateBtn button);
  void SETPWDBtnClick();
  void CloseBtnClick() { SetModalResult(mrCancel); }

 private:
  TDataModule1& dm_;
  std::vector<std::unique_ptr<TDBControlLink>> links_;
};

// Opens the accounts window modally and frees it.
void ShowUserSetForm(TDataModule1& dm);

}  // namespace quillo
