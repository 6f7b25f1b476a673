// The users window, the accounts window and the update-server chooser
// offscreen through the real dialog port: every control has its widget,
// passwords are masked in edits and grids, and the chooser's radio buttons
// appear where the form puts them and hand back the one chosen.
#include "app/ui/UserWindows.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/AppTestSupport.h"
#include "app/FormBinder.h"
#include "app/forms/LoginUser.h"
#include "app/forms/UserSet.h"
#include "app/forms/selserver.h"
#include "app/grid/DBGridEh.h"
#include "app/ports/QtDialogs.h"
#include "app/ui/ProgramWindows.h"
#include "app/ui/selserver.h"
#include "core/DataModuleFixture.h"

namespace quillo {
namespace {

using apptest::WhenShown;

// Registers the program windows with the real dialog port in the constructor, before any Show
// call.
class UserWindowsTest : public datamtest::DataModuleTest {
 protected:
  UserWindowsTest() { RegisterProgramWindows(dialogs); }
  void SetUp() override {
    DataModuleTest::SetUp();
    // Empties UserList, so the first grid row is the one added below. The table is released before
    // Add writes to the same table.
    auto users = Table("UserList");
    while (!users->IsEmpty()) users->Delete();
    users.reset();
    Add("UserList", {{"UserName", ""}, {"CHName", "甲"}, {"PWD", "secret1"}, {"DELDDPWD", "del1"}});
    Add("logintable", {{"USERNAME", "卖家"}, {"PWD", "0A1B2C"}, {"LOGINWEB", "淘宝网"}});
  }
  // The texts a grid shows in its first row.
  static std::vector<std::string> FirstRow(TDBGridEh* grid) {
    std::vector<std::string> cells;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      cells.push_back(grid->model()->index(0, c).data(Qt::DisplayRole).toString().toStdString());
    return cells;
  }
  QtDialogs dialogs;
  ScopedPort<DialogPort> dialogPort{dialogs};
};

TEST_F(UserWindowsTest, EveryControlHasItsWidget) {
  TLoginUserForm users(*dm);
  TLoginUserView usersView(users);
  EXPECT_EQ(TFormBinder::CheckWidgets(users, usersView), std::vector<std::string>{});
  TUserSetForm accounts(*dm);
  TUserSetView accountsView(accounts);
  EXPECT_EQ(TFormBinder::CheckWidgets(accounts, accountsView), std::vector<std::string>{});
  // Two addresses, each followed by ';'. FormShow runs before CheckWidgets here, unlike the other
  // two forms.
  TselserverForm chooser("https://a.example/QuilloUP/;https://b.example/QuilloUP/;");
  TselserverView chooserView(chooser);
  chooser.FormShow();
  EXPECT_EQ(TFormBinder::CheckWidgets(chooser, chooserView), std::vector<std::string>{});
}

TEST_F(UserWindowsTest, PasswordsAreMaskedInTheEditsAndTheGrids) {
  std::vector<std::string> userRow, accountRow;
  bool usersMasked = false, accountMasked = false, accountEditable = true;
  std::string typedName;
  // Each WhenShown handler is registered before its Show call. It reads the window, then closes it
  // with CloseBtn.
  WhenShown<QDialog>([&](QDialog* window) {
    userRow = FirstRow(window->findChild<TDBGridEh*>("DBGridEh1"));
    usersMasked = window->findChild<QLineEdit*>("DBEdit3")->echoMode() == QLineEdit::Password &&
                  window->findChild<QLineEdit*>("DBEdit4")->echoMode() == QLineEdit::Password;
    // DBEdit2 shows the CHName of the only user, 甲.
    typedName = window->findChild<QLineEdit*>("DBEdit2")->text().toStdString();
    window->findChild<QPushButton*>("CloseBtn")->click();
  });
  ShowLoginUserForm(*dm);
  WhenShown<QDialog>([&](QDialog* window) {
    accountRow = FirstRow(window->findChild<TDBGridEh*>("DBGridEh1"));
    auto* pwd = window->findChild<QLineEdit*>("DBEdit2");
    accountMasked = pwd->echoMode() == QLineEdit::Password;
    accountEditable = pwd->isEnabled();
    window->findChild<QPushButton*>("CloseBtn")->click();
  });
  ShowUserSetForm(*dm);
  // Both secret1 and del1 show as "****", while the empty user name and 甲 show as they are.
  EXPECT_EQ(userRow, (std::vector<std::string>{"", "甲", "****", "****"}));
  EXPECT_TRUE(usersMasked);
  EXPECT_EQ(typedName, "甲");
  EXPECT_EQ(accountRow, (std::vector<std::string>{"卖家", "****", "淘宝网"}));
  EXPECT_TRUE(accountMasked);
  // The accounts window's password edit is masked and also disabled.
  EXPECT_FALSE(accountEditable);
}

TEST_F(UserWindowsTest, TheChooserShowsOneRadioButtonPerServerAndReturnsTheChosen) {
  TselserverForm chooser("https://a.example/QuilloUP/;https://b.example/QuilloUP/;https://c.example/QuilloUP/;");
  std::vector<std::string> captions;
  std::vector<int> tops;
  bool firstChecked = false;
  QSize size;
  WhenShown<QDialog>([&](QDialog* window) {
    size = window->size();
    for (int n = 1; n <= 3; ++n) {
      auto* b = window->findChild<QRadioButton*>(QString("RadioButton%1").arg(n));
      captions.push_back(b->text().toStdString());
      tops.push_back(b->geometry().top());
      if (n == 1) firstChecked = b->isChecked();
    }
    // Selects the second server, then BitBtn1 ends the dialog with mrOk.
    window->findChild<QRadioButton*>("RadioButton2")->click();
    window->findChild<QPushButton*>("BitBtn1")->click();
  });
  EXPECT_EQ(ShowModal(chooser), mrOk);
  EXPECT_EQ(captions, (std::vector<std::string>{"在线升级服务器一", "在线升级服务器二", "在线升级服务器三"}));
  // The buttons sit 24 pixels apart, starting at 64.
  EXPECT_EQ(tops, (std::vector<int>{64, 88, 112}));
  EXPECT_TRUE(firstChecked);
  EXPECT_EQ(size, QSize(320, 197));
  // The chosen address is the second entry, without its ';'.
  EXPECT_EQ(chooser.ChosenAddress(), "https://b.example/QuilloUP/");
}

}  // namespace
}  // namespace quillo
