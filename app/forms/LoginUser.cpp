#include "app/forms/LoginUser.h"

#include "core/datamodule/DataM.h"
#include "core/schema/DatabasePassword.h"
#include "core/state/ProgramNavigator.h"
#include "core/text/qmvfun.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/files/DatabaseError.h"
#include "platform/ports/DialogPort.h"

namespace quillo {
namespace {

constexpr const char* kAdmin = "ADMIN";
constexpr const char* kMasked = "****";

}  // namespace

TLoginUserForm::TLoginUserForm(TDataModule1& dm) : dm_(dm) {
  DSMachine.SetDataSet(&MachineQ);
  DBGridEh1.EditLayout([](TGridLayout& layout) {
    layout.AddColumn("UserName", "用户名", 100);
    layout.AddColumn("CHName", "姓名", 100);
    for (auto [field, title] : {std::pair{"PWD", "登陆密码"}, std::pair{"DELDDPWD", "删除订单密码"}}) {
      TGridColumn& c = layout.AddColumn(field, title, 100);
      c.MaskText = kMasked;
      c.ReadOnly = true;
    }
    layout.RowSelect = true;
  });
  DBGridEh1.SetDataSource(&dm_.DSUserList);
  SetUpProgramNavigator(DBNavPlus1, &dm_.DSUserList, {nbInsert, nbDelete, nbPost, nbCancel});
  DBNavPlus1.BeforeAction = [this](TNavigateBtn b) { DBNavPlus1BeforeAction(b); };
  const std::pair<TControlState*, const char*> userFields[] = {
      {&NameEdit, "UserName"}, {&DBEdit2, "CHName"}, {&DBEdit3, "PWD"}, {&DBEdit4, "DELDDPWD"}};
  for (auto [control, field] : userFields)
    links_.push_back(std::make_unique<TDBControlLink>(*control, &dm_.DSUserList, field));
  links_.push_back(std::make_unique<TDBControlLink>(DBCheckBox1, &DSMachine, "ISLOGIN"));
  links_.push_back(std::make_unique<TDBControlLink>(DBCheckBox2, &DSMachine, "ISDELDD"));
  SetOnClick("CloseBtn", [this] { CloseBtnClick(); });
  dm_.Windows().LoginUserForm = this;
}

TLoginUserForm::~TLoginUserForm() {
  if (dm_.Windows().LoginUserForm == this) dm_.Windows().LoginUserForm = nullptr;
  links_.clear();
}

void TLoginUserForm::FormShow() {
  const std::string& user = dm_.Program().LoginUserName;
  const bool admin = user == kAdmin;
  dm_.OpenTable(dm_.UserListQ, dm_.DatabasePath(), "UserList", admin ? "" : "UserName=" + QuoteFilterText(user),
                "ID", !admin);
  dm_.OpenTable(MachineQ, dm_.DatabasePath(), "machine", "", "ID", false);
  dm_.UserListQ.First();  // the filtered rows show once moved; the name edit follows the row
}

void TLoginUserForm::DBNavPlus1BeforeAction(TNavigateBtn button) {
  const std::string& user = dm_.Program().LoginUserName;
  if (button == nbInsert) {
    if (user != kAdmin) {
      ShowMsg("没有权限增加用户");
      Abort();
    }
    NameEdit.SetEnabled(true);
  } else if (button == nbDelete) {
    TField* name = dm_.UserListQ.FindField("UserName");
    if (name && name->AsString() == user) {
      ShowMsg("本用户不能删除");
      Abort();
    }
  }
}

void TLoginUserForm::CloseBtnClick() {
  TProgramState& program = dm_.Program();
  TKelpTable& users = dm_.UserListQ;
  if (users.Active()) {
    users.Locate("UserName", Variant(program.LoginUserName), {});
    TField* pwd = users.FindField("DELDDPWD");
    program.DelDDPwd = pwd && !users.IsEmpty() ? pwd->AsString() : std::string();
    users.Close();
  }
  // A changed switch puts the table into edit mode: stored, and taken for this run.
  if (MachineQ.State() == dsEdit || MachineQ.State() == dsInsert) {
    MachineQ.Post();
    program.IsDelDD = MachineQ.FieldByName("ISDELDD").AsBoolean();
  }
  MachineQ.Close();
  SetModalResult(mrCancel);
}

void TLoginUserForm::FormClose() {
  // The close box (or a close after "退出"): what was not posted is dropped.
  for (TKelpTable* t : {&dm_.UserListQ, &MachineQ}) {
    if (t->State() == dsEdit || t->State() == dsInsert) t->Cancel();
    t->Close();
  }
}

void ShowLoginUserForm(TDataModule1& dm) {
  TLoginUserForm form(dm);
  ShowModal(form);
}

}  // namespace quillo
