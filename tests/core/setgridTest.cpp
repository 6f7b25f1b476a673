// The column-layout dialog over a grid's layout, through scripted dialogs:
// what the list shows, what the edits write into it, and what OK writes
// back into the grid for each kind of width and row-height text.
#include "core/windows/setgrid.h"

#include <gtest/gtest.h>

#include "platform/text/ConvertError.h"
#include "platform/testing/ScriptedDialogs.h"

namespace quillo {
namespace {

using Action = ScriptedDialogs::Action;

// What a person does in the dialog, on its state.
Action Do(std::function<void(TsetgridFormState&)> act) {
  // The dynamic_cast on a reference throws bad_cast if the shown form is not the column-layout
  // dialog.
  return [act](TFormState& f) { act(dynamic_cast<TsetgridFormState&>(f)); };
}

void Select(TsetgridFormState& f, int row) {
  // Calling the click handler after setting the index loads that row into the edits, as a user's
  // click would.
  f.ListView1.SetItemIndex(row);
  f.ListView1Click();
}

// A grid of three columns (the second hidden, the third read-only) and a dialog port.
struct GridBench {
  // Column 1 is hidden, column 2 is read-only, and the row height is 22. Column 1 has an empty
  // title.
  GridBench() {
    grid.AddColumn("BH", "编号", 50);
    grid.AddColumn("SName", "", 80);  // no title: the field name shows
    grid.AddColumn("SJE", "销售金额", 90);
    grid.EditLayout([](TGridLayout& l) {
      l.Columns[1].Visible = false;
      l.Columns[2].ReadOnly = true;
      l.RowHeight = 22;
    });
  }

  // Every column as "field|caption|width|visible|read-only", then the row height.
  std::vector<std::string> Shown() const {
    std::vector<std::string> shown;
    for (const TGridColumn& c : grid.Layout().Columns)
      shown.push_back(c.FieldName + "|" + c.Caption() + "|" + std::to_string(c.Width) + "|" +
                      (c.Visible ? "V" : "-") + "|" + (c.ReadOnly ? "R" : "-"));
    shown.push_back("row " + std::to_string(grid.Layout().RowHeight));
    return shown;
  }

  TDBGridState grid{nullptr, "DBGridEh1"};
  ScriptedDialogs dialogs;
  ScopedPort<DialogPort> port{dialogs};
};

// Each test gets its own grid and dialog port through GridBench.
class SetDbGridTest : public ::testing::Test, public GridBench {};

TEST_F(SetDbGridTest, TheListShowsEveryColumnAndOkWithoutChangesKeepsThem) {
  const std::vector<std::string> before = Shown();
  std::vector<TListItem> rows;
  std::string rowHeight, shownTitle, shownWidth;
  bool shownReadOnly = true;
  dialogs.Expect("TsetgridForm", {Do([&](TsetgridFormState& f) {
                   rows = f.ListView1.Items();
                   rowHeight = f.RowHeightEdit.Text();
                   shownTitle = f.ShowEdit.Text();
                   shownWidth = f.WidthEdit.Text();
                   shownReadOnly = f.ReadCB.Checked();
                 }),
                                  ScriptedDialogs::Click("LbButton1")});
  SetDbGrid(grid);
  // A row's check mirrors Visible. The sub-items are field, caption, width and read-only as Y/N,
  // and an empty title shows the field name.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].Checked);
  EXPECT_FALSE(rows[1].Checked);
  EXPECT_EQ(rows[0].SubItems, (std::vector<std::string>{"BH", "编号", "50", "N"}));
  EXPECT_EQ(rows[1].SubItems, (std::vector<std::string>{"SName", "SName", "80", "N"}));
  EXPECT_EQ(rows[2].SubItems, (std::vector<std::string>{"SJE", "销售金额", "90", "Y"}));
  EXPECT_EQ(rowHeight, "22");
  // FormShow shows the first row.
  EXPECT_EQ(shownTitle, "编号");
  EXPECT_EQ(shownWidth, "50");
  EXPECT_FALSE(shownReadOnly);
  EXPECT_EQ(Shown(), before);
  // OK without edits does not write the shown field name back as a title.
  EXPECT_EQ(grid.Layout().Columns[1].Title, "");  // still follows the field name
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(SetDbGridTest, EditsChangeTheSelectedRowAtOnceAndOkTheGrid) {
  std::string listTitle;
  dialogs.Expect("TsetgridForm", {Do([&](TsetgridFormState& f) {
                   // The check, title and width go into the list row at once. ReadCB takes effect
                   // only through the Click after setting it. OK then copies every row, plus the
                   // row height "0", into the grid.
                   f.ListView1.SetChecked(0, false);
                   Select(f, 1);
                   f.ListView1.SetChecked(1, true);
                   f.ShowEdit.SetText("姓名");
                   listTitle = f.ListView1.SubItem(1, TsetgridFormState::kTitle);
                   f.WidthEdit.SetText("120");
                   f.ReadCB.SetChecked(true);
                   f.Click("ReadCB");
                   Select(f, 2);
                   f.ReadCB.SetChecked(false);
                   f.Click("ReadCB");
                   f.RowHeightEdit.SetText("0");
                 }),
                                  ScriptedDialogs::Click("LbButton1")});
  SetDbGrid(grid);
  EXPECT_EQ(listTitle, "姓名");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"BH|编号|50|-|-", "SName|姓名|120|V|R", "SJE|销售金额|90|V|-", "row 0"}));
}

// Both the BitBtn1 cancel and the close box discard the unticked first row.
TEST_F(SetDbGridTest, CancelOrTheCloseBoxChangesNothing) {
  const std::vector<std::string> before = Shown();
  const Action untick = Do([](TsetgridFormState& f) { f.ListView1.SetChecked(0, false); });
  dialogs.Expect("TsetgridForm", {untick, ScriptedDialogs::Click("BitBtn1")})
      .Expect("TsetgridForm", {untick, ScriptedDialogs::Close()});
  SetDbGrid(grid);
  SetDbGrid(grid);
  EXPECT_EQ(Shown(), before);
}

TEST_F(SetDbGridTest, WidthAndRowHeightTextsOnOk) {
  // The second column's width text, or the row height's; what the grid has after OK.
  struct Case {
    const char* text;
    bool rowHeight;
    bool raises;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"80", false, false, {"BH|A|50|V|-", "SName|B|80|-|-", "SJE|C|90|-|R", "row 22"}},
      {"0", false, false, {"BH|A|50|V|-", "SName|B|0|-|-", "SJE|C|90|-|R", "row 22"}},
      // The failing row's state and title are already in; its width and what follows are not.
      {"", false, true, {"BH|A|50|V|-", "SName|B|80|-|-", "SJE|销售金额|90|V|R", "row 22"}},
      {"12.5", false, true, {"BH|A|50|V|-", "SName|B|80|-|-", "SJE|销售金额|90|V|R", "row 22"}},
      {"80", true, false, {"BH|A|50|V|-", "SName|B|80|-|-", "SJE|C|90|-|R", "row 80"}},
      {"0", true, false, {"BH|A|50|V|-", "SName|B|80|-|-", "SJE|C|90|-|R", "row 0"}},
      {"", true, true, {"BH|A|50|V|-", "SName|B|80|-|-", "SJE|C|90|-|R", "row 22"}},
      {"12.5", true, true, {"BH|A|50|V|-", "SName|B|80|-|-", "SJE|C|90|-|R", "row 22"}},
  };
  // Each case gets a fresh bench. Titles A, B and C go on all rows, row 2 is unticked, and the
  // text goes into row 1's width or the row height. OK writes the rows in order. A bad width
  // raises after row 0 and row 1's state and title are written, so row 2 is untouched. A bad row
  // height raises after all the columns are written, leaving 22.
  for (const Case& c : cases) {
    GridBench t;
    t.dialogs.Expect("TsetgridForm", {Do([&c](TsetgridFormState& f) {
                       for (int row = 0; row < 3; ++row) {
                         Select(f, row);
                         f.ShowEdit.SetText(std::string(1, char('A' + row)));
                       }
                       f.ListView1.SetChecked(2, false);
                       if (c.rowHeight) {
                         f.RowHeightEdit.SetText(c.text);
                       } else {
                         Select(f, 1);
                         f.WidthEdit.SetText(c.text);
                       }
                     }),
                                        ScriptedDialogs::Click("LbButton1")});
    if (c.raises) {
      EXPECT_THROW(SetDbGrid(t.grid), EConvertError) << c.text << (c.rowHeight ? " row height" : " width");
    } else {
      EXPECT_NO_THROW(SetDbGrid(t.grid)) << c.text;
    }
    EXPECT_EQ(t.Shown(), c.after) << c.text << (c.rowHeight ? " row height" : " width");
  }
}

TEST_F(SetDbGridTest, AGridWithoutColumnsGivesAnEmptyDialogAndOkSetsOnlyTheRowHeight) {
  TDBGridState empty(nullptr, "Empty");
  dialogs.Expect("TsetgridForm", {Do([](TsetgridFormState& f) {
                   // With no columns, nothing is selected, so the title edit and ReadCB change
                   // nothing. OK still sets the row height to 30.
                   EXPECT_EQ(f.ListView1.ItemIndex(), -1);
                   f.ShowEdit.SetText("x");  // no row selected: nothing changes
                   f.Click("ReadCB");
                   EXPECT_EQ(f.ListView1.Count(), 0);
                   f.RowHeightEdit.SetText("30");
                 }),
                                  ScriptedDialogs::Click("LbButton1")});
  SetDbGrid(empty);
  EXPECT_TRUE(empty.Layout().Columns.empty());
  EXPECT_EQ(empty.Layout().RowHeight, 30);
}

TEST(SetgridForm, OnlyBackspaceDotAndDigitsPassTheNumberEdits) {
  TsetgridFormState form;
  EXPECT_EQ(form.Caption(), "表格样式设置");
  // The same handler filters both edits: digits, "." and backspace pass unchanged. Every other
  // key, Enter and a Chinese character included, is set to 0 and so is dropped.
  for (TControlState* edit : std::initializer_list<TControlState*>{&form.WidthEdit, &form.RowHeightEdit}) {
    for (char32_t key : {U'0', U'5', U'9', U'.', U'\b'}) {
      char32_t typed = key;
      form.WidthEditKeyPress(*edit, typed);
      EXPECT_EQ(typed, key);
    }
    for (char32_t key : {U'a', U'-', U' ', U',', U'中', U'\r'}) {
      char32_t typed = key;
      form.WidthEditKeyPress(*edit, typed);
      EXPECT_EQ(typed, 0u);
    }
  }
}

}  // namespace
}  // namespace quillo
