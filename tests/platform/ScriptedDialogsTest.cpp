// Modal windows through the dialog port and its scripted fake.
#include <gtest/gtest.h>

#include "platform/testing/ScriptedDialogs.h"
#include "platform/testing/ScriptedPrompts.h"

namespace quillo {
namespace {

// The OK button sets mrOk, and each FormShow records the Agree box, so tests can tell whether the
// scripted actions ran before or after it.
class TAskFormState : public TFormState {
 public:
  TAskFormState() : TFormState("TAskForm") {
    SetOnClick("OKBtn", [this] { SetModalResult(mrOk); });
  }
  void FormShow() override { shows.push_back(Agree.Checked()); }
  TCheckBoxState Agree{this, "Agree"};
  TRadioButtonState Left{this, "Left"};
  TButtonState OKBtn{this, "OKBtn"};
  std::vector<bool> shows;  // Agree at each FormShow
};

TEST(DialogPortTest, WithoutAPortAWindowRaises) {
  TAskFormState form;
  EXPECT_THROW(ShowModal(form), std::logic_error);
}

TEST(DialogPortTest, ActionsRunAfterFormShowAndTheResultIsReturned) {
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> port(dialogs);
  TAskFormState form;
  // Three showings are scripted in order: check two boxes and press OK, then do nothing, then use
  // the close box.
  dialogs.Expect("TAskForm", {ScriptedDialogs::Check("Agree"), ScriptedDialogs::Check("Left"),
                              ScriptedDialogs::Click("OKBtn")})
      .Expect("TAskForm", {})
      .Expect("TAskForm", {ScriptedDialogs::Close()});
  EXPECT_EQ(ShowModal(form), mrOk);
  EXPECT_TRUE(form.Agree.Checked());
  EXPECT_TRUE(form.Left.Checked());
  EXPECT_EQ(ShowModal(form), mrCancel);  // nothing done: the close box
  EXPECT_EQ(ShowModal(form), mrCancel);
  // The first FormShow sees Agree unchecked, so the actions run after it. The later showings see
  // it checked, because control state persists on the form between showings.
  EXPECT_EQ(form.shows, (std::vector<bool>{false, true, true}));  // the result was reset for each showing
  EXPECT_EQ(dialogs.History(), (std::vector<std::string>(3, "TAskForm")));
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST(DialogPortTest, UnexpectedWindowsAndActionsAfterClosingAreFailures) {
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> port(dialogs);
  TAskFormState form;
  // With nothing scripted, or with a different form name expected, the showing raises
  // UnexpectedPrompt and is recorded in Failures.
  EXPECT_THROW(ShowModal(form), UnexpectedPrompt);
  dialogs.Expect("TOtherForm");
  EXPECT_THROW(ShowModal(form), UnexpectedPrompt);
  EXPECT_EQ(dialogs.Failures().size(), 2u);

  ScriptedDialogs late;
  ScopedPort<DialogPort> latePort(late);
  late.Expect("TAskForm", {ScriptedDialogs::Click("OKBtn"), ScriptedDialogs::Check("Agree")});
  // Once OK sets a result the showing ends, so the later Check is never applied and the script
  // stays not fully answered.
  EXPECT_EQ(ShowModal(form), mrOk);
  EXPECT_FALSE(form.Agree.Checked());
  EXPECT_FALSE(late.AllAnswered());
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

// FormClose runs once after every showing, whatever the result, and what it
// raises reaches the caller of ShowModal.
class TClosingFormState : public TFormState {
 public:
  TClosingFormState() : TFormState("TClosingForm") {
    SetOnClick("OKBtn", [this] { SetModalResult(mrOk); });
  }
  void FormClose() override {
    closes.push_back(ModalResult());
    if (failClose) throw std::runtime_error("cannot save");
  }
  TButtonState OKBtn{this, "OKBtn"};
  std::vector<int> closes;  // ModalResult at each FormClose
  bool failClose = false;
};

TEST(DialogPortTest, FormCloseRunsAfterEveryShowingAndMayRaise) {
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> port(dialogs);
  TClosingFormState form;
  // The scripted results are OK, the close box, and no action. The third FormClose raises, and
  // ShowModal lets that exception out.
  dialogs.Expect("TClosingForm", {ScriptedDialogs::Click("OKBtn")})
      .Expect("TClosingForm", {ScriptedDialogs::Close()})
      .Expect("TClosingForm", {});
  EXPECT_EQ(ShowModal(form), mrOk);
  EXPECT_EQ(ShowModal(form), mrCancel);
  form.failClose = true;
  EXPECT_THROW(ShowModal(form), std::runtime_error);
  // FormClose saw the result even on the showing whose close raised.
  EXPECT_EQ(form.closes, (std::vector<int>{mrOk, mrCancel, mrCancel}));
}

}  // namespace
}  // namespace quillo
