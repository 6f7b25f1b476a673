#include "app/forms/LoginUser.h"

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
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
    layout.FitToWidth = true;  // the four columns within the fixed window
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
  const std::string& login = dm_.Program().LoginUserName;
  const bool admin = login == kAdmin;
  // The program has no login of its own: the first user of the table is the
  // operator, and while the table has no user at all the first may be added.
  noUserYet_ = false;
  OperatorName = login;
  if (login.empty()) {
    TableCloser closer(dm_.TempQ);
    if (dm_.OpenTable(dm_.TempQ, dm_.DatabasePath(), "UserList", "", "ID", false)) {
      noUserYet_ = dm_.TempQ.IsEmpty();
      if (!noUserYet_) {
        dm_.TempQ.First();
        OperatorName = dm_.TempQ.FieldByName("UserName").AsString();
      }
    }
  }
  const bool filtered = !admin && !noUserYet_;
  dm_.OpenTable(dm_.UserListQ, dm_.DatabasePath(), "UserList", filtered ? "UserName=" + QuoteFilterText(OperatorName) : "",
                "ID", filtered);
  dm_.OpenTable(MachineQ, dm_.DatabasePath(), "machine", "", "ID", false);
  dm_.UserListQ.First();  // the filtered rows show once moved; the name edit follows the row
}

void TLoginUserForm::DBNavPlus1BeforeAction(TNavigateBtn button) {
  if (button == nbInsert) {
    const bool firstUser = noUserYet_ && dm_.UserListQ.IsEmpty();
    if (dm_.Program().LoginUserName != kAdmin && !firstUser) {
      ShowMsg(noUserYet_ ? "已增加第一个用户（其删除订单密码用于删除确认）；增加更多用户需要管理员登陆"
                         : "没有权限增加用户");
      Abort();
    }
    NameEdit.SetEnabled(true);
  } else if (button == nbDelete) {
    TField* name = dm_.UserListQ.FindField("UserName");
    if (name && !dm_.UserListQ.IsEmpty() && name->AsString() == OperatorName) {
      ShowMsg("本用户不能删除");
      Abort();
    }
  }
}

void TLoginUserForm::CloseBtnClick() {
  TProgramState& program = dm_.Program();
  TKelpTable& users = dm_.UserListQ;
  if (users.Active()) {
    // The first user added in this visit guards deletes from now on.
    if (noUserYet_ && program.LoginUserName.empty() && !users.IsEmpty()) {
      if (users.State() == dsEdit || users.State() == dsInsert) users.Post();
      users.First();
      OperatorName = users.FieldByName("UserName").AsString();
    }
    users.Locate("UserName", Variant(OperatorName), {});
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
