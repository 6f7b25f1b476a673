// The checks on the courier, product, account and user tables: refused
// posts keep the row in edit, deletes ask first, a new courier asks for its
// name while the courier window is open, and the users window's name edit
// follows the current user row.
#include "DataModuleFixture.h"

namespace quillo::datamtest {
namespace {

// Adds Open, which opens a data module table by name from the module's database, expects success
// and returns the same table for chaining.
class ChecksTest : public DataModuleTest {
 protected:
  TKelpTable& Open(TKelpTable& table, const std::string& name) {
    EXPECT_TRUE(dm->OpenTable(table, dm->DatabasePath(), name, "", "", false));
    return table;
  }
};

TEST_F(ChecksTest, EmptyRequiredFieldsShowTheirMessageAndKeepTheRowInEdit) {
  Add("logintable", {{"USERNAME", "a"}, {"LOGINWEB", "淘宝网"}});
  Add("sptable", {{"SPName", "标题"}});
  struct Case {
    TKelpTable& table;
    const char* name;
    bool inserting;
    Row values;
    const char* message;
  } cases[] = {
      {dm->KDGSQ, "kdgs", false, {{"KDGSName", ""}}, "公司名称不能为空"},
      {dm->SPJCQ, "sptable", false, {{"SPName", ""}}, "商品标题名称不能为空"},
      {dm->SPJCQ, "sptable", true, {{"SPJC", "简"}}, "商品标题名称不能为空"},
      {dm->USERQ, "logintable", false, {{"USERNAME", ""}}, "登陆用户名不能为空"},
      {dm->USERQ, "logintable", false, {{"LOGINWEB", ""}}, "请选择登陆网站名称"},
  };
  // Each case empties a required field, on an edited row or a new one, and expects its message
  // before Post aborts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TKelpTable& t = Open(c.table, c.name);
    if (c.inserting) t.Append();
    else t.Edit();
    for (const auto& [field, value] : c.values) t.FieldByName(field).SetValue(value);
    prompts.ExpectMessage(c.message);
    EXPECT_THROW(t.Post(), EAbort);
    // A refused post leaves the row in its edit or insert state, neither posted nor cancelled.
    EXPECT_EQ(t.State(), c.inserting ? dsInsert : dsEdit);
    t.Close();
  }
  // After Close the product table still holds only its first row, so neither the emptied title nor
  // the new row was saved.
  EXPECT_EQ(Rows("sptable", "", {"SPName"}), std::vector<std::string>{"标题"});
}

TEST_F(ChecksTest, DeletesAskWithTheRowsName) {
  Add("logintable", {{"USERNAME", "卖家"}, {"LOGINWEB", "淘宝网"}});
  TKelpTable& couriers = Open(dm->KDGSQ, "kdgs");
  const int before = couriers.RecordCount();
  const std::string first = couriers.FieldByName("KDGSName").AsString();
  // Cancel on the question aborts the delete with EAbort and keeps the row; OK deletes it.
  prompts.ExpectMessage("是否删除“" + first + "”资料", IDCANCEL);
  EXPECT_THROW(couriers.Delete(), EAbort);
  EXPECT_EQ(couriers.RecordCount(), before);
  prompts.ExpectMessage("是否删除“" + first + "”资料", IDOK);
  couriers.Delete();
  EXPECT_EQ(couriers.RecordCount(), before - 1);

  TKelpTable& accounts = Open(dm->USERQ, "logintable");
  prompts.ExpectMessage("是否删除“卖家”资料", IDOK);
  accounts.Delete();
  EXPECT_TRUE(accounts.IsEmpty());
}

TEST_F(ChecksTest, NewCourierAsksForItsNameOnlyWhileTheCourierWindowIsOpen) {
  TKelpTable& couriers = Open(dm->KDGSQ, "kdgs");
  const int before = couriers.RecordCount();
  couriers.Append();  // window closed: an empty new row, nothing asked
  EXPECT_EQ(couriers.State(), dsInsert);
  // A new courier row starts with BZ set to "N".
  EXPECT_EQ(couriers.FieldByName("BZ").AsString(), "N");
  couriers.Cancel();

  TFormState courierWindow("Tbase_kdgsForm");
  // Setting the courier window's pointer is what makes Append ask for a name.
  windows.base_kdgsForm = &courierWindow;
  // A cancelled prompt and an empty answer each abort Append and leave no new row.
  prompts.ExpectInput(std::nullopt, "快递单公司简称").ExpectInput("", "快递单公司简称");
  EXPECT_THROW(couriers.Append(), EAbort);
  EXPECT_EQ(couriers.State(), dsBrowse);
  EXPECT_THROW(couriers.Append(), EAbort);
  EXPECT_EQ(couriers.RecordCount(), before);

  prompts.ExpectInput("韵达快递", "快递单公司简称");
  couriers.Append();
  EXPECT_EQ(couriers.State(), dsBrowse);  // posted at once
  EXPECT_EQ(prompts.History().back().caption, "请输入");
  EXPECT_EQ(prompts.History().back().start, "");
  // The new row is saved with BZ "N".
  EXPECT_EQ(Rows("kdgs", "KDGSName='韵达快递'", {"BZ"}), std::vector<std::string>{"N"});
  // Cleared so later tests run with the window closed.
  windows.base_kdgsForm = nullptr;
}

TEST_F(ChecksTest, UsersWindowNameEditIsDisabledOnTheOperatorsOwnRow) {
  Add("UserList", {{"UserName", "admin"}});
  Add("UserList", {{"UserName", "clerk"}});
  program.LoginUserName = "clerk";
  TKelpTable& users = Open(dm->UserListQ, "UserList");  // no window: nothing happens
  TLoginUserFormState usersWindow;
  usersWindow.OperatorName = "clerk";  // as the window names its operator when shown
  windows.LoginUserForm = &usersWindow;
  users.First();
  // The name edit is disabled only on the row whose UserName equals the window's OperatorName;
  // "clerk" is the second row.
  EXPECT_TRUE(usersWindow.NameEdit.Enabled());
  users.Next();
  EXPECT_FALSE(usersWindow.NameEdit.Enabled());
  users.Prior();
  EXPECT_TRUE(usersWindow.NameEdit.Enabled());
  users.Close();
  windows.LoginUserForm = nullptr;
}

}  // namespace
}  // namespace quillo::datamtest
