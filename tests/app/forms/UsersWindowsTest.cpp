// The program users window and the marketplace accounts window through the
// real data module: who may add and delete, what leaving by "退出" or by the
// close box keeps, passwords masked everywhere and stored scrambled.
#include <gtest/gtest.h>

#include "MainFormHandlersFixture.h"
#include "app/forms/LoginUser.h"
#include "app/forms/UserSet.h"
#include "core/state/MarketSites.h"
#include "core/text/TextScrambling.h"
#include "platform/files/DatabaseError.h"
#include "platform/data/GridLayout.h"

namespace quillo {
namespace {

class UsersWindows : public formstest::MainFormHandlersFixture {
 protected:
  void SetUp() override {
    MainFormHandlersFixture::SetUp();
    Created();
    // After this only the three rows below remain: two with an empty UserName and one named bob.
    for (auto& t : {Table("UserList")})
      while (!t->IsEmpty()) t->Delete();
    Add("UserList", {{"UserName", ""}, {"CHName", "甲"}, {"PWD", "p1"}, {"DELDDPWD", "d1"}});
    Add("UserList", {{"UserName", "bob"}, {"CHName", "乙"}, {"PWD", "p2"}, {"DELDDPWD", "d2"}});
    Add("UserList", {{"UserName", ""}, {"CHName", "丙"}, {"PWD", "p3"}, {"DELDDPWD", "d3"}});
  }
  // Gives the ISLOGIN and ISDELDD fields of the first machine row, joined as "a|b".
  std::string StoredSwitches() { return Rows("machine", {}, {"ISLOGIN", "ISDELDD"})[0]; }
  // Opens the users window with what the user does in it.
  void InUsersWindow(std::function<void(TLoginUserForm&)> actions) {
    // The script runs the actions once the window is up; the click on UserBtn opens it.
    dialogs.Expect("TLoginUserForm", {[actions](TFormState& f) { actions(dynamic_cast<TLoginUserForm&>(f)); }});
    main.Click("UserBtn");
  }
  void InAccountsWindow(std::function<void(TUserSetForm&)> actions) {
    dialogs.Expect("TUserSetForm", {[actions](TFormState& f) { actions(dynamic_cast<TUserSetForm&>(f)); }});
    main.Click("SetBitBtn");
  }
};

// Without a logged-in operator the list holds only the two rows with an empty UserName, and the
// name edit stays disabled. Both insert and delete stop with a message and EAbort. Closing clears
// the window's pointer, keeps all three rows and closes the query.
TEST_F(UsersWindows, WithoutAnOperatorOnlyNamelessUsersShowAndNoneMayBeAddedOrDeleted) {
  InUsersWindow([&](TLoginUserForm& w) {
    EXPECT_EQ(windows.LoginUserForm, &w);
    EXPECT_EQ(dm->UserListQ.RecordCount(), 2);
    EXPECT_FALSE(w.NameEdit.Enabled());
    EXPECT_EQ(w.DBEdit2.Text(), "甲");
    prompts.ExpectMessage("没有权限增加用户");
    EXPECT_THROW(w.DBNavPlus1.BtnClick(nbInsert), EAbort);
    prompts.ExpectMessage("本用户不能删除");
    EXPECT_THROW(w.DBNavPlus1.BtnClick(nbDelete), EAbort);
    dm->UserListQ.Next();
    EXPECT_EQ(w.DBEdit2.Text(), "丙");
    EXPECT_FALSE(w.NameEdit.Enabled());
    w.Click("CloseBtn");
  });
  EXPECT_EQ(windows.LoginUserForm, nullptr);
  EXPECT_EQ(Rows("UserList", {}, {"CHName"}).size(), 3u);
  EXPECT_FALSE(dm->UserListQ.Active());
}

TEST_F(UsersWindows, WithoutAnyUserTheFirstMayBeAddedAndItsPasswordGuardsDeletes) {
  // The list is emptied first. With no user at all one insert is allowed and its name can be
  // typed; after that first post a second insert is refused.
  for (auto t = Table("UserList"); !t->IsEmpty();) t->Delete();
  InUsersWindow([&](TLoginUserForm& w) {
    EXPECT_EQ(dm->UserListQ.RecordCount(), 0);
    w.DBNavPlus1.BtnClick(nbInsert);
    EXPECT_TRUE(w.NameEdit.Enabled());
    w.NameEdit.SetText("店主");
    w.DBEdit4.SetText("del1");
    w.DBNavPlus1.BtnClick(nbPost);
    prompts.ExpectMessage("已增加第一个用户（其删除订单密码用于删除确认）；增加更多用户需要管理员登陆");
    EXPECT_THROW(w.DBNavPlus1.BtnClick(nbInsert), EAbort);
    // Ticking DBCheckBox2 turns on the delete protection, and that user's DELDDPWD becomes its
    // password, as the checks after the window show.
    w.DBCheckBox2.SetChecked(true);
    w.Click("CloseBtn");
  });
  EXPECT_TRUE(program.IsDelDD);
  EXPECT_EQ(program.DelDDPwd, "del1");
  EXPECT_EQ(Rows("UserList", {}, {"UserName", "DELDDPWD"}), std::vector<std::string>{"店主|del1"});

  // Seen again: the first user is the operator, shown and kept; no second one.
  program.DelDDPwd.clear();
  InUsersWindow([&](TLoginUserForm& w) {
    EXPECT_EQ(dm->UserListQ.RecordCount(), 1);
    EXPECT_EQ(w.NameEdit.Text(), "店主");
    EXPECT_FALSE(w.NameEdit.Enabled());
    prompts.ExpectMessage("没有权限增加用户");
    EXPECT_THROW(w.DBNavPlus1.BtnClick(nbInsert), EAbort);
    prompts.ExpectMessage("本用户不能删除");
    EXPECT_THROW(w.DBNavPlus1.BtnClick(nbDelete), EAbort);
    w.Click("CloseBtn");
  });
  EXPECT_EQ(program.DelDDPwd, "del1");
}

TEST_F(UsersWindows, PasswordsNeverShowInTheGridOrTheEdits) {
  InUsersWindow([&](TLoginUserForm& w) {
    EXPECT_EQ(w.DBEdit3.PasswordChar, '*');
    EXPECT_EQ(w.DBEdit4.PasswordChar, '*');
    EXPECT_EQ(w.DBEdit3.Text(), "p1");  // what the masked edit holds
    // Each grid column is rendered as the grid would render it; only the two password columns come
    // out as "****".
    for (const TGridColumn& c : w.DBGridEh1.Layout().Columns) {
      const std::string text = CellText(c, dm->UserListQ.FieldByName(c.FieldName));
      if (c.FieldName == "PWD" || c.FieldName == "DELDDPWD") EXPECT_EQ(text, "****") << c.FieldName;
      else EXPECT_NE(text, "****") << c.FieldName;
    }
    w.Click("CloseBtn");
  });
  EXPECT_EQ(Rows("UserList", "CHName='甲'", {"PWD", "DELDDPWD"})[0], "p1|d1");  // storage unchanged
}

TEST_F(UsersWindows, OnlyAChangedSwitchLeftWithExitSetsTheProtection) {
  // Left with 退出 without a change: the protection stays as it was, even
  // with the switch stored on.
  auto machine = Table("machine");
  machine->Edit();
  machine->FieldByName("ISDELDD").SetAsBoolean(true);
  machine->Post();
  // The test's handle on the table is released before the window opens.
  machine.reset();
  InUsersWindow([](TLoginUserForm& w) { w.Click("CloseBtn"); });
  // A stored ISDELDD alone does not set IsDelDD: a window left without a change takes nothing from
  // the stored switch.
  EXPECT_FALSE(program.IsDelDD);
  EXPECT_EQ(program.DelDDPwd, "d1");  // the first row of the empty operator name

  // Switched off and on again, left with 退出: stored and taken.
  InUsersWindow([](TLoginUserForm& w) {
    w.DBCheckBox2.SetChecked(false);
    w.DBCheckBox2.SetChecked(true);
    w.Click("CloseBtn");
  });
  EXPECT_TRUE(program.IsDelDD);
  EXPECT_EQ(StoredSwitches(), "False|True");

  // The close box posts nothing and changes neither value.
  program.DelDDPwd = "before";
  // There is no click on 退出: the script ends and the window closes by its close box, so the ticks
  // are neither stored nor taken.
  InUsersWindow([](TLoginUserForm& w) {
    w.DBCheckBox1.SetChecked(true);
    w.DBCheckBox2.SetChecked(false);
  });
  EXPECT_TRUE(program.IsDelDD);
  EXPECT_EQ(program.DelDDPwd, "before");
  EXPECT_EQ(StoredSwitches(), "False|True");
}

TEST_F(UsersWindows, AnAccountNeedsASiteAndStoresOnlyTheLastPasswordScrambled) {
  InAccountsWindow([&](TUserSetForm& w) {
    // Two sites are offered. The password edit is masked and disabled, so only SETPWDBtn can set
    // the password.
    EXPECT_EQ(w.DBComboBox1.Items(), (std::vector<std::string>{std::string(kLoginSiteMarket),
                                                               std::string(kLoginSiteDistributor)}));
    EXPECT_EQ(w.DBEdit2.PasswordChar, '*');
    EXPECT_FALSE(w.DBEdit2.Enabled());
    w.DBNavPlus1.BtnClick(nbInsert);
    w.DBEdit1.SetText("卖家甲");
    // A post without a site stops with a message and EAbort, and cancelling leaves no row.
    prompts.ExpectMessage("请选择登陆网站名称");
    EXPECT_THROW(w.DBNavPlus1.BtnClick(nbPost), EAbort);
    w.DBNavPlus1.BtnClick(nbCancel);
    EXPECT_EQ(dm->USERQ.RecordCount(), 0);

    w.DBNavPlus1.BtnClick(nbInsert);
    w.DBEdit1.SetText("卖家甲");
    w.DBComboBox1.SetItemIndex(1);
    // Two clicks take two inputs, and only the second password is kept.
    prompts.ExpectInput("first", "请输入当前用户登陆密码").ExpectInput("second", "请输入当前用户登陆密码");
    w.Click("SETPWDBtn");
    w.Click("SETPWDBtn");
    // Over-long (50 GBK bytes) is refused and changes nothing; 49 bytes fit.
    const std::string scrambled = w.DBEdit2.Text();
    prompts.ExpectInput("xx" + std::string("密码密码密码密码密码密码密码密码密码密码密码密码"))
        .ExpectMessage("密码过长");
    w.Click("SETPWDBtn");
    EXPECT_EQ(w.DBEdit2.Text(), scrambled);
    w.DBNavPlus1.BtnClick(nbPost);
    w.Click("CloseBtn");
  });
  const auto stored = Rows("logintable", {}, {"USERNAME", "PWD", "LOGINWEB"});
  ASSERT_EQ(stored.size(), 1u);
  // Takes the PWD field, which lies between the first and the last "|" of USERNAME|PWD|LOGINWEB.
  const std::string pwd = stored[0].substr(stored[0].find('|') + 1, stored[0].rfind('|') - stored[0].find('|') - 1);
  EXPECT_EQ(DecryptText(pwd, kCourierAccountKey), "second");
  EXPECT_TRUE(stored[0].ends_with("|" + std::string(kLoginSiteDistributor)));
  // The main window's account list follows.
  ASSERT_EQ(main.AutoWebBox.Items().size(), 1u);
  EXPECT_EQ(main.AutoWebBox.ItemIndex(), 0);
  EXPECT_NE(main.AutoWebBox.Items()[0].find("卖家甲 --" + std::string(kLoginSiteDistributor)), std::string::npos);
  EXPECT_EQ(windows.UserSetForm, nullptr);
}

// One byte under the limit: 'y' plus 24 two-byte characters is stored scrambled and decrypts to
// the same text.
TEST_F(UsersWindows, TheLongestPasswordThatFitsReadsBack) {
  const std::string longest = std::string(1, 'y') + "密码密码密码密码密码密码密码密码密码密码密码密码";  // 49 bytes
  InAccountsWindow([&](TUserSetForm& w) {
    w.DBNavPlus1.BtnClick(nbInsert);
    w.DBEdit1.SetText("seller");
    w.DBComboBox1.SetItemIndex(0);
    prompts.ExpectInput(longest);
    w.Click("SETPWDBtn");
    w.DBNavPlus1.BtnClick(nbPost);
    w.Click("CloseBtn");
  });
  auto t = Table("logintable");
  EXPECT_EQ(DecryptText(t->FieldByName("PWD").AsString(), kCourierAccountKey), longest);
}

}  // namespace
}  // namespace quillo
