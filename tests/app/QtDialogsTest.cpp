// A small window through the dialog port's Qt side, offscreen: built from
// its registered factory, bound both ways, FormShow run, the modal result
// returned (the close box gives Cancel).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include "app/ports/QtDialogs.h"
#include "app/AppTestSupport.h"

namespace quillo {
namespace {

using apptest::WhenShown;

// Window state with three controls, paired to widgets of the same object names. The OK button's
// click handler sets mrOk, which ends the modal run.
class TAskNameFormState : public TFormState {
 public:
  TAskNameFormState() : TFormState("TAskNameForm") {
    SetOnClick("OKBtn", [this] { SetModalResult(mrOk); });
  }
  // Counts the shows and seeds the edit from startName. With closeAtShow set, the result set here
  // ends the window at once with mrIgnore.
  void FormShow() override {
    ++shows;
    NameEdit.SetText(startName);
    if (closeAtShow) SetModalResult(mrIgnore);
  }
  TEditState NameEdit{this, "NameEdit"};
  TCheckBoxState KeepCB{this, "KeepCB"};
  TButtonState OKBtn{this, "OKBtn"};
  std::string startName = "默认";
  bool closeAtShow = false;
  int shows = 0;
};

// Factory for the window. Each widget's object name must equal its control's name, since binding
// pairs them by name. The layout is made on the window, so the window owns the widgets.
std::unique_ptr<QDialog> AskNameWindow(TFormState&, QWidget* parent) {
  auto window = std::make_unique<QDialog>(parent);
  window->setWindowTitle("输入姓名");
  auto* layout = new QVBoxLayout(window.get());
  for (QWidget* w : std::initializer_list<QWidget*>{new QLineEdit, new QCheckBox("保留"), new QPushButton("确定")})
    layout->addWidget(w);
  layout->itemAt(0)->widget()->setObjectName("NameEdit");
  layout->itemAt(1)->widget()->setObjectName("KeepCB");
  layout->itemAt(2)->widget()->setObjectName("OKBtn");
  return window;
}

class QtDialogsTest : public ::testing::Test {
 protected:
  // Registered under the state's form name "TAskNameForm", which is the name ShowModal looks up.
  QtDialogsTest() { dialogs.Register("TAskNameForm", AskNameWindow); }
  QtDialogs dialogs;
  ScopedPort<DialogPort> port{dialogs};
  TAskNameFormState form;
};

TEST_F(QtDialogsTest, OKReturnsWithWhatTheUserTyped) {
  QString shownName, shownTitle;
  WhenShown<QDialog>([&](QDialog* window) {
    auto* name = window->findChild<QLineEdit*>("NameEdit");
    shownName = name->text();  // FormShow's value, shown
    shownTitle = window->windowTitle();
    name->clear();
    QTest::keyClicks(name, "Li Si");
    window->findChild<QCheckBox*>("KeepCB")->click();
    window->findChild<QPushButton*>("OKBtn")->click();
  });
  EXPECT_EQ(ShowModal(form), mrOk);
  EXPECT_EQ(shownName, "默认");
  EXPECT_EQ(shownTitle, "输入姓名");
  EXPECT_EQ(form.NameEdit.Text(), "Li Si");
  EXPECT_TRUE(form.KeepCB.Checked());
  EXPECT_EQ(form.shows, 1);
  // No modal widget is left open once ShowModal returns.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QtDialogsTest, TheCloseBoxGivesCancel) {
  form.SetModalResult(mrOk);  // a result left from before is reset first
  WhenShown<QDialog>([](QDialog* window) { window->close(); });
  EXPECT_EQ(ShowModal(form), mrCancel);
  // Escape, like the close box, gives Cancel.
  WhenShown<QDialog>([](QDialog* window) { QTest::keyClick(window, Qt::Key_Escape); });
  EXPECT_EQ(ShowModal(form), mrCancel);
}

TEST_F(QtDialogsTest, AResultSetByFormShowClosesAtOnce) {
  form.closeAtShow = true;
  EXPECT_EQ(ShowModal(form), mrIgnore);
  EXPECT_EQ(form.shows, 1);
}

// A form name with no registered factory raises std::logic_error instead of showing anything.
TEST_F(QtDialogsTest, AWindowNobodyRegisteredRaises) {
  TFormState other("TNoSuchForm");
  EXPECT_THROW(ShowModal(other), std::logic_error);
}

}  // namespace
}  // namespace quillo
