// The duplicate-order prompt: its answers, the preferred answer it shows
// first, and when that preference is stored.
#include <gtest/gtest.h>

#include "core/state/SaveTX.h"
#include "platform/files/IniFiles.h"
#include "platform/testing/ScriptedDialogs.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

class SaveTXTest : public ::testing::Test {
 protected:
  // Shows a fresh prompt with the user's actions; the modal result and the answer checked at the end.
  std::pair<int, int> Show(std::vector<ScriptedDialogs::Action> actions) {
    TSaveTXFormState prompt(settings_);
    dialogs_.Expect("TSaveTXForm", std::move(actions));
    const int result = ShowModal(prompt);
    return {result, prompt.CheckedAnswer()};
  }
  // The answer checked when the prompt appears.
  int Preselected() { return Show({ScriptedDialogs::Close()}).second; }
  std::string Stored() const { return TIniFile(settings_).ReadString("WK2", "SaveTX", "(none)"); }

  void TearDown() override { EXPECT_TRUE(dialogs_.AllAnswered()); }

  testing::TempFolder folder_;
  std::string settings_ = folder_ / "QuilloSet.ini";
  ScriptedDialogs dialogs_;
  ScopedPort<DialogPort> port_{dialogs_};
};

TEST_F(SaveTXTest, TheFourAnswersAreOneGroupTaggedOneToFour) {
  TSaveTXFormState prompt(settings_);
  EXPECT_EQ(prompt.ClassName(), "TSaveTXForm");
  EXPECT_EQ(prompt.Caption(), "保存提示");
  const TRadioButtonState* answers[] = {&prompt.RB1, &prompt.RB2, &prompt.RB3, &prompt.RB4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(answers[i]->Tag, i + 1);
  EXPECT_EQ(prompt.CheckedAnswer(), 3);
  EXPECT_TRUE(prompt.RB3.Checked());
  prompt.RB4.SetChecked(true);
  EXPECT_FALSE(prompt.RB3.Checked());
  EXPECT_EQ(prompt.RB3.Caption(), "不保存该记录，此时仍可进行打印");
  EXPECT_EQ(prompt.SetDefCBox.Caption(), "将该选项设为默认");
}

TEST_F(SaveTXTest, ThePreferenceChecksItsAnswerAndAnythingElseKeepsTheDefault) {
  EXPECT_EQ(Preselected(), 3);  // no setting
  const std::pair<const char*, int> cases[] = {{"1", 1}, {"2", 2}, {"4", 4}, {"0", 3}, {"5", 3}, {"x", 3}};
  for (const auto& [stored, shown] : cases) {
    SCOPED_TRACE(stored);
    TIniFile(settings_).WriteString("WK2", "SaveTX", stored);
    EXPECT_EQ(Preselected(), shown);
  }
}

TEST_F(SaveTXTest, OkStoresTheAnswerOnlyWhenAskedToAndTheCloseBoxNever) {
  auto [result, answer] =
      Show({ScriptedDialogs::Check("RB2"), ScriptedDialogs::Check("SetDefCBox"), ScriptedDialogs::Click("OKBtn")});
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(answer, 2);
  EXPECT_EQ(Stored(), "2");
  EXPECT_EQ(Preselected(), 2);  // and the box starts unchecked again
  TSaveTXFormState fresh(settings_);
  EXPECT_FALSE(fresh.SetDefCBox.Checked());

  // Without the box, OK stores nothing; nor does the close box.
  EXPECT_EQ(Show({ScriptedDialogs::Check("RB1"), ScriptedDialogs::Click("OKBtn")}),
            std::make_pair(int(mrOk), 1));
  EXPECT_EQ(Show({ScriptedDialogs::Check("RB4"), ScriptedDialogs::Check("SetDefCBox"), ScriptedDialogs::Close()}),
            std::make_pair(int(mrCancel), 4));
  EXPECT_EQ(Stored(), "2");

  // No answer checked: nothing stored.
  Show({ScriptedDialogs::Check("RB2", false), ScriptedDialogs::Check("SetDefCBox"), ScriptedDialogs::Click("OKBtn")});
  EXPECT_EQ(Stored(), "2");
}

}  // namespace
}  // namespace quillo
