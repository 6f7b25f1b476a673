// The short-name window on the data module's SPJCQ: search (a blank keyword
// lists all again, a quote searches as text), delete all of a search only,
// the pattern run over the shown rows, a bad pattern, the navigator's
// delete question, the clipboard items and the layout kept in its file.
#include "core/windows/base_spjc.h"

#include <gtest/gtest.h>

#include "DataModuleFixture.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/files/DatabaseError.h"
#include "platform/files/IniFiles.h"
#include "platform/testing/ScriptedFileDialogs.h"

namespace quillo {
namespace {

// Title adds a sptable row with name, short name and code. Window replaces any earlier window.
// TearDown frees the window before the data module fixture's teardown, while dm still exists.
class BaseSpjc : public datamtest::DataModuleTest {
 protected:
  void Title(const std::string& name, const std::string& shortName = "", const std::string& code = "") {
    Add("sptable", {{"SPName", name}, {"SPJC", shortName}, {"SPBM", code}});
  }
  Tbase_spjcFormState& Window() {
    form = std::make_unique<Tbase_spjcFormState>(*dm);
    return *form;
  }
  void TearDown() override {
    form.reset();
    DataModuleTest::TearDown();
  }
  void Search(const std::string& keyword) {
    form->KeyEdit.SetText(keyword);
    // Enter in the keyword edit runs the search and must report the key as handled.
    EXPECT_TRUE(form->KeyEditKeyPress('\r'));
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> rows;
    TKelpTable& q = dm->SPJCQ;
    for (q.First(); !q.Eof(); q.Next())
      rows.push_back(q.FieldByName("SPName").AsString() + "|" + q.FieldByName("SPJC").AsString());
    return rows;
  }
  // Stored reads the table in ID order as "name|short name", so the checks are independent of the
  // grid's order.
  std::vector<std::string> Stored() { return Rows("sptable", "", {"SPName", "SPJC"}, "ID"); }
  std::unique_ptr<Tbase_spjcFormState> form;
};

TEST_F(BaseSpjc, SearchesByTitleAndABlankKeywordListsAll) {
  Title("夏季 T恤 纯棉");
  Title("O'Neill 背包");
  Title("冬季 羽绒服");
  Tbase_spjcFormState& w = Window();
  EXPECT_EQ(windows.base_spjcForm, &w);
  EXPECT_EQ(w.DBGridEh1.FooterParams(0).Text, "合计:3 条商品");
  // "季" keeps the two season titles, and the footer follows with 2. "o'neill" finds "O'Neill"
  // regardless of case, with the quote searched as text. A keyword of only spaces lists all three
  // again.
  Search("季");
  EXPECT_EQ(Shown(), (std::vector<std::string>{"夏季 T恤 纯棉|", "冬季 羽绒服|"}));
  EXPECT_EQ(w.DBGridEh1.FooterParams(0).Text, "合计:2 条商品");
  Search("o'neill");
  EXPECT_EQ(Shown(), std::vector<std::string>{"O'Neill 背包|"});
  Search("   ");
  EXPECT_EQ(Shown().size(), 3u);
  // Keys other than Enter are not handled and return false.
  EXPECT_FALSE(w.KeyEditKeyPress('a'));
  w.FormClose();
  form.reset();
  EXPECT_EQ(windows.base_spjcForm, nullptr);
  EXPECT_FALSE(dm->SPJCQ.Active());
}

TEST_F(BaseSpjc, DeleteAllTakesOnlyTheRowsOfTheSearch) {
  Title("夏季 T恤");
  Title("冬季 羽绒服");
  Title("围巾");
  Window();
  // After the search only the two season titles are shown. Cancel keeps all three rows, and OK
  // deletes just those two, leaving 围巾.
  Search("季");
  prompts.ExpectMessage("是否删除所有当前表格中所显示的商品标题记录", IDCANCEL);
  form->DelAllBtnClick();
  EXPECT_EQ(Stored().size(), 3u);
  prompts.ExpectMessage("是否删除所有当前表格中所显示的商品标题记录");
  form->DelAllBtnClick();
  EXPECT_EQ(Stored(), std::vector<std::string>{"围巾|"});
  // No message is scripted, so with no rows shown the call must not ask.
  form->DelAllBtnClick();  // nothing shown: no question
}

TEST_F(BaseSpjc, ThePatternFillsOnlyEmptyShortNamesOfTheShownRows) {
  Title("【包邮】ABC-123 男士衬衫");
  Title("XYZ-9 女装", "已有");
  Title("DEF-45 裤子", "  ");
  Title("没有编号的帽子");
  Title("GHI-7 不在搜索中");
  Title("纯文字标题");
  Window();
  // The search "子" shows only the trousers and the hat. "&&&" separates alternatives, so the first
  // run gives "DEF-45" to the trousers, whose "  " counts as empty, and "帽子" to the hat.
  form->KeyEdit.SetText("子");
  form->SearBitBtnClick();
  prompts.ExpectInput("[A-Z]+-\\d+&&&帽子", "匹配表达式：");
  prompts.ExpectMessage("简称匹配完成");
  form->N4Click();
  form->KeyEdit.SetText("");
  form->SearBitBtnClick();
  // With all rows shown, the second run fills ABC-123 and GHI-7. XYZ-9 keeps "已有", the trousers
  // are already filled, and the plain-text title matches nothing and stays empty.
  prompts.ExpectInput("[A-Z]+-\\d+", "匹配表达式：");
  prompts.ExpectMessage("简称匹配完成");
  form->N4Click();
  EXPECT_EQ(Stored(), (std::vector<std::string>{"【包邮】ABC-123 男士衬衫|ABC-123", "XYZ-9 女装|已有", "DEF-45 裤子|DEF-45",
                                                "没有编号的帽子|帽子", "GHI-7 不在搜索中|GHI-7", "纯文字标题|"}));
}

TEST_F(BaseSpjc, ABadPatternOrCancelChangesNothing) {
  Title("ABC-1 衬衫");
  Title("DEF-2 裤子");
  Window();
  // An uncompiling pattern shows a message and stores nothing.
  prompts.ExpectInput("(unclosed", "匹配表达式：");
  prompts.ExpectMessage();
  form->N4Click();
  // Here no row is changed, not even the first one that matched "ABC".
  prompts.ExpectInput("ABC&&&(bad", "匹配表达式：");  // the first row matches, the second reaches the bad part
  prompts.ExpectMessage();
  form->N4Click();
  // A cancelled or empty input shows no message and changes nothing.
  prompts.ExpectInput(std::nullopt, "匹配表达式：");
  form->N4Click();
  prompts.ExpectInput("", "匹配表达式：");
  form->N4Click();
  EXPECT_EQ(Stored(), (std::vector<std::string>{"ABC-1 衬衫|", "DEF-2 裤子|"}));
}

TEST_F(BaseSpjc, TheNavigatorAsksBeforeDeletingAndTheClipboardItemsWorkOnTheCell) {
  Title("夏季 T恤", "T恤");
  Title("围巾");
  TMemoryClipboard clipboard;
  ScopedPort<ClipboardPort> installed(clipboard);
  Tbase_spjcFormState& w = Window();
  dm->SPJCQ.First();
  // The grid's selected column index is set to 2. Copy takes the first row's "T恤". Paste and a
  // post give it to 围巾, then cut and a post take it back, so 围巾 ends empty and the clipboard still
  // holds "T恤".
  w.DBGridEh1.SetSelectedIndex(2);
  w.GridPop[1].Click();  // 复制
  EXPECT_EQ(clipboard.AsText(), "T恤");
  dm->SPJCQ.Next();
  w.GridPop[2].Click();  // 粘贴
  dm->SPJCQ.Post();
  w.GridPop[0].Click();  // 剪切: the pasted name back to the clipboard
  dm->SPJCQ.Post();
  EXPECT_EQ(Stored(), (std::vector<std::string>{"夏季 T恤|T恤", "围巾|"}));
  EXPECT_EQ(clipboard.AsText(), "T恤");
  // The delete question names the current row, which is 围巾 after Next.
  prompts.ExpectMessage("是否删除“围巾”资料", IDCANCEL);
  EXPECT_THROW(w.DBNavPlus1.BtnClick(nbDelete), EAbort);
  EXPECT_EQ(Stored().size(), 2u);
  prompts.ExpectMessage("是否删除“围巾”资料");
  w.DBNavPlus1.BtnClick(nbDelete);
  EXPECT_EQ(Stored(), std::vector<std::string>{"夏季 T恤|T恤"});
}

TEST_F(BaseSpjc, TheShownRowsExportToAWorkbookNamedXlsx) {
  Title("夏季 T恤", "T恤");
  ScriptedFileDialogs files;
  ScopedPort<FileDialogPort> installed(files);
  Window();
  // The save dialog is answered with "titles.xls", but the workbook is written as "titles.xlsx".
  files.Expect(TFileDialogKind::Save, Path("titles.xls"));
  prompts.ExpectMessage("XLS文档保存成功");
  form->ExportClick();
  EXPECT_GT(std::filesystem::file_size(Path("titles.xlsx")), 0u);
  files.Expect(TFileDialogKind::Save, std::nullopt);
  form->ExportClick();  // Cancel: nothing more
  EXPECT_TRUE(files.AllAnswered());
}

TEST_F(BaseSpjc, TheLayoutIsKeptInItsFile) {
  {
    Tbase_spjcFormState& w = Window();
    // Column 1 gets width 222 and column 2 is hidden. FormClose writes them to the SEARYFFORM
    // section of QUILLO_SPJC.ini, and a new window reads them back.
    w.DBGridEh1.EditLayout([](TGridLayout& layout) {
      layout.Columns[1].Width = 222;
      layout.Columns[2].Visible = false;
    });
    w.FormClose();
  }
  EXPECT_TRUE(TIniFile(Path("QUILLO_SPJC.ini")).SectionExists("SEARYFFORM"));
  Tbase_spjcFormState& again = Window();
  EXPECT_EQ(again.DBGridEh1.Layout().Columns[1].Width, 222);
  EXPECT_FALSE(again.DBGridEh1.Layout().Columns[2].Visible);
}

}  // namespace
}  // namespace quillo
