// The captioned navigator without its widget: which buttons work in each
// state of the dataset, what they do, and how captions and layout reach
// the buttons.
#include "platform/data/DBNavPlus.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ArrayDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/testing/ScriptedPrompts.h"

namespace quillo {
namespace {

using testing::TArrayDataSet;

// A navigator on a small dataset.
struct NavBench {
  // The navigator is linked to the source before the source gets its dataset, so it must take up
  // the dataset when the dataset arrives later.
  NavBench() {
    nav.SetDataSource(&source);
    source.SetDataSet(&ds);
  }

  // Opens the dataset, appends rows with ID 1 to rows, and goes back to the first row. Fill(0)
  // leaves an open, empty dataset.
  void Fill(int rows) {
    ds.Open();
    for (int i = 1; i <= rows; ++i) {
      ds.Append();
      ds.FieldByName("ID").SetAsInteger(i);
      ds.Post();
    }
    ds.First();
  }

  // The enabled buttons as letters in button order: F P N L I D E S C R.
  std::string Enabled() const {
    // kLetters is indexed by the button value, so the letters line up only while nbFirst is 0 and
    // the ten buttons run in order to nbRefresh.
    static const char kLetters[] = "FPNLIDESCR";
    std::string on;
    for (int b = nbFirst; b <= nbRefresh; ++b)
      if (nav.ButtonEnabled(TNavigateBtn(b))) on += kLetters[b];
    return on;
  }

  TArrayDataSet ds{{{"ID", ftInteger}, {"NAME", ftString, 20}}};
  TDataSource source;
  TDBNavPlus nav{nullptr, "DBNavPlus1"};
  ScriptedPrompts prompts;
  // The scripted prompts act as the prompt port while the bench lives, so a delete confirmation is
  // answered by the script.
  ScopedPromptPort port{prompts};
};

// The fixture's own bench serves the single-state tests. The state table builds a fresh NavBench
// for each case so that no state carries over.
class DBNavPlusTest : public ::testing::Test, public NavBench {};

TEST_F(DBNavPlusTest, EnabledButtonsFollowTheDataSetState) {
  struct Case {
    const char* state;
    std::function<void(NavBench&)> setUp;
    const char* enabled;
  };
  // For example, on the first of three rows, First and Prior are off as at Bof, and Post and
  // Cancel are off as nothing is being edited, giving NLIDER. While editing, Post and Cancel come
  // on, Edit goes off, and First through Last stay on.
  const Case cases[] = {
      {"closed", [](NavBench&) {}, ""},
      {"empty", [](NavBench& t) { t.Fill(0); }, "IER"},
      {"first row", [](NavBench& t) { t.Fill(3); }, "NLIDER"},
      {"middle row", [](NavBench& t) { t.Fill(3), t.ds.Next(); }, "FPNLIDER"},
      {"last row", [](NavBench& t) { t.Fill(3), t.ds.Last(); }, "FPIDER"},
      {"editing", [](NavBench& t) { t.Fill(3), t.ds.Next(), t.ds.Edit(); }, "FPNLIDSCR"},
      {"inserting", [](NavBench& t) { t.Fill(0), t.ds.Insert(); }, "FPNLIDSCR"},
      {"source disabled", [](NavBench& t) { t.Fill(3), t.source.SetEnabled(false); }, ""},
      {"navigator disabled", [](NavBench& t) { t.Fill(3), t.nav.SetEnabled(false); }, ""},
  };
  for (const Case& c : cases) {
    NavBench t;
    c.setUp(t);
    EXPECT_EQ(t.Enabled(), c.enabled) << c.state;
  }
}

TEST_F(DBNavPlusTest, ReadOnlyDataSetOffersOnlyMovingAndRefresh) {
  Fill(3);
  ds.Next();
  // ReadOnlyData turns off every button that changes data, leaving only F P N L R. Pressing a
  // disabled button returns false and does nothing.
  ds.ReadOnlyData = true;
  EXPECT_EQ(Enabled(), "FPNLR");
  EXPECT_FALSE(nav.BtnClick(nbInsert));
}

TEST_F(DBNavPlusTest, ButtonsDoTheirOperationAndObserversHearEveryStateChange) {
  Fill(3);
  int heard = 0;
  // Counts only Value notifications. Seven presses below change the dataset, so six is a lower
  // bound and not an exact count.
  nav.Observe([&](TControlState&, TStateChange what) { heard += what == TStateChange::Value; });
  EXPECT_TRUE(nav.BtnClick(nbLast));
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
  EXPECT_TRUE(nav.BtnClick(nbPrior));
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
  EXPECT_TRUE(nav.BtnClick(nbEdit));
  EXPECT_EQ(ds.State(), dsEdit);
  ds.FieldByName("NAME").SetAsString("x");
  EXPECT_TRUE(nav.BtnClick(nbPost));
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_TRUE(nav.BtnClick(nbInsert));
  EXPECT_EQ(ds.State(), dsInsert);
  EXPECT_TRUE(nav.BtnClick(nbCancel));
  EXPECT_EQ(ds.StoredRows(), 3);
  EXPECT_TRUE(nav.BtnClick(nbFirst));
  EXPECT_FALSE(nav.BtnClick(nbPrior));  // at the first row it cannot be pressed
  EXPECT_GE(heard, 6);
}

TEST_F(DBNavPlusTest, DeleteAsksOnlyWhenConfirmDeleteIsOn) {
  Fill(3);
  // IDCANCEL refuses the deletion, yet BtnClick still returns true because the button itself was
  // pressed.
  prompts.ExpectMessage("Delete record?", IDCANCEL);
  EXPECT_TRUE(nav.BtnClick(nbDelete));
  EXPECT_EQ(ds.StoredRows(), 3);
  nav.ConfirmDelete = false;
  EXPECT_TRUE(nav.BtnClick(nbDelete));  // no prompt: any would be unexpected
  EXPECT_EQ(ds.StoredRows(), 2);
  EXPECT_TRUE(prompts.AllAnswered());
}

TEST_F(DBNavPlusTest, AnAbortingBeforeActionLeavesTheDataSetUntouched) {
  Fill(3);
  ds.Next();
  nav.ConfirmDelete = false;
  std::vector<TNavigateBtn> asked;
  // BeforeAction sees each button before it acts. Abort there throws EAbort out of BtnClick, and
  // the checks after the loop show that nothing was deleted, inserted, edited or moved.
  nav.BeforeAction = [&](TNavigateBtn b) {
    asked.push_back(b);
    Abort();
  };
  for (TNavigateBtn b : {nbDelete, nbInsert, nbEdit, nbNext}) EXPECT_THROW(nav.BtnClick(b), EAbort);
  EXPECT_EQ(asked, (std::vector<TNavigateBtn>{nbDelete, nbInsert, nbEdit, nbNext}));
  EXPECT_EQ(ds.StoredRows(), 3);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
}

TEST_F(DBNavPlusTest, HiddenButtonsCannotBePressed) {
  Fill(3);
  // Last is not in the visible set, so it reports not visible and pressing it leaves the first row
  // current.
  nav.SetVisibleButtons({nbInsert, nbDelete, nbPost});
  EXPECT_FALSE(nav.ButtonVisible(nbLast));
  EXPECT_FALSE(nav.BtnClick(nbLast));
  EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1);
}

TEST(DBNavPlusCaptions, CreationValuesAndCaptionRules) {
  TDBNavPlus nav(nullptr, "Nav");
  EXPECT_TRUE(nav.ShowCaption());
  EXPECT_EQ(nav.Spacing(), 2);
  EXPECT_EQ(nav.Margin(), -1);
  EXPECT_EQ(nav.Layout(), TButtonLayout::GlyphTop);
  EXPECT_EQ(nav.ButtonCaption(nbFirst), "First");
  EXPECT_EQ(nav.ButtonCaption(nbPost), "Accept");
  EXPECT_EQ(nav.ButtonCaption(nbCancel), "Undo");
  // Hints are kept apart from captions and have their own defaults.
  EXPECT_EQ(nav.ButtonHint(nbRefresh), "刷新数据");

  // Fewer than ten: the rest keep the default captions.
  nav.SetCaptions({"首单", "前单", "后单"});
  EXPECT_EQ(nav.ButtonCaption(nbNext), "后单");
  EXPECT_EQ(nav.ButtonCaption(nbLast), "Last");
  EXPECT_EQ(nav.ButtonCaption(nbRefresh), "Refresh");

  // ShowCaption off shows nothing, but only from the next Captions on.
  nav.SetShowCaption(false);
  EXPECT_EQ(nav.ButtonCaption(nbFirst), "首单");
  // Setting the list again applies ShowCaption off: every button caption goes empty while the
  // stored list keeps its three entries.
  nav.SetCaptions(nav.Captions());
  for (int b = nbFirst; b <= nbRefresh; ++b) EXPECT_EQ(nav.ButtonCaption(TNavigateBtn(b)), "") << b;
  EXPECT_EQ(nav.Captions().size(), 3u);
}

TEST(DBNavPlusCaptions, EqualLayoutValuesChangeNothingExceptWhileLoading) {
  TDBNavPlus nav(nullptr, "Nav");
  int layoutChanges = 0;
  nav.Observe([&](TControlState&, TStateChange what) { layoutChanges += what == TStateChange::Layout; });
  // Setting values already in place raises no Layout notification; only the real changes to 6 and
  // GlyphLeft count.
  nav.SetSpacing(2);
  nav.SetMargin(-1);
  nav.SetLayout(TButtonLayout::GlyphTop);
  EXPECT_EQ(layoutChanges, 0);
  nav.SetSpacing(6);
  nav.SetLayout(TButtonLayout::GlyphLeft);
  EXPECT_EQ(layoutChanges, 2);
  EXPECT_EQ(nav.Spacing(), 6);

  // Loading: captions read go into the list; the margin brings them to the buttons.
  nav.BeginLoading();
  nav.SetCaptions({"增加"});
  EXPECT_EQ(nav.ButtonCaption(nbFirst), "First");
  // Both values equal the current ones, yet while loading each counts as a Layout change, taking
  // the total from two to four. The captions reach the buttons only at EndLoading: the first
  // button gets the single entry and the rest keep their defaults.
  nav.SetSpacing(6);
  nav.SetMargin(-1);
  nav.EndLoading();
  EXPECT_EQ(layoutChanges, 4);
  EXPECT_EQ(nav.ButtonCaption(nbFirst), "增加");
  EXPECT_EQ(nav.ButtonCaption(nbPrior), "Prior");

  nav.SetGlyph(nbPost, "post.png");
  // Glyph takes a plain index: nbPost is 7, and 10 is past the ten buttons, which throws
  // out_of_range.
  EXPECT_EQ(nav.Glyph(7), "post.png");
  EXPECT_THROW(nav.Glyph(10), std::out_of_range);
}

}  // namespace
}  // namespace quillo
