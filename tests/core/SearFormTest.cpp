// The order list's set-up, settings, query, sorting, picking and detail lines.
#include <gtest/gtest.h>

#include "SearFixture.h"
#include "core/orderlist/SearOpen.h"
#include "platform/files/IniFiles.h"

namespace quillo {
namespace {

using datamtest::Row;
using Sear = datamtest::SearTest;

// KDDGZ.tdb is removed so KDDGetBtn stays hidden; on plain Open the defaults are mode 1, span tag
// 9 (10–12 December before the fixed Saturday), collection date, auto-save and seven tabs.
TEST_F(Sear, WithoutASettingsFileItTicksShowsThreeDaysByCollectionTimeAndSavesLayouts) {
  std::filesystem::remove(Path("KDDGZ.tdb"));
  TSearFormState& s = Open();
  EXPECT_EQ(s.MultiSelMode, 1);
  EXPECT_TRUE(s.MenuItem("RN1").Checked);
  EXPECT_EQ(s.CheckedSpanTag(), 9);
  EXPECT_EQ(DateTimeToStr(s.SDate.DateTime()), "2026-12-10");
  EXPECT_EQ(DateTimeToStr(s.EDate.DateTime()), "2026-12-12 23:59:59");
  EXPECT_EQ(s.OrderComBox.ItemIndex(), 1);
  EXPECT_TRUE(s.MenuItem("AutoGridItem").Checked);
  EXPECT_EQ(s.KDGSBox.Text(), "全部");
  EXPECT_EQ(s.WEBUSERBox.Text(), "全部");
  EXPECT_EQ(s.ZTTab.Tabs.size(), 7u);
  EXPECT_FALSE(s.MenuItem("N21").Visible);
  EXPECT_FALSE(s.KDDGetBtn.Visible());  // no "KDDGZ.tdb" in the folder
  EXPECT_EQ(s.PickedBH, 0);
}

// With pick checking on, the list gains a tab, N21 and the scan caption, and detail lines with
// MXHave are coloured.
TEST_F(Sear, PickCheckingAddsItsTabAndItemsAndColoursPickedLines) {
  TCheckBoxState& pick = main.ScanSPCodeCB;
  pick.SetChecked(true);
  const int32_t bh = StoreOrder({{"SName", "a"}, {"SJJDate", Variant::FromDateTime(Today())}}, {"x"});
  {
    // MXHave is set on the order's only line, so the detail grid's current row is a picked line.
    auto t = Table("fhd", "BH=" + std::to_string(bh));
    t->Edit();
    t->FieldByName("MXHave").SetAsBoolean(true);
    t->Post();
  }
  TSearFormState& s = OpenAndShow();
  EXPECT_EQ(s.ZTTab.Tabs.back(), "已配货订单");
  EXPECT_TRUE(s.MenuItem("N21").Visible);
  EXPECT_EQ(s.ScanBtn.Caption(), "条码扫描或手工录入");
  TCellParams p;
  s.DBGridEh2GetCellParams(p);
  EXPECT_EQ(p.Background, kPickedLineColor);
  // Turning pick checking off takes effect on the next cell paint, without reopening the list.
  pick.SetChecked(false);
  TCellParams off;
  s.DBGridEh2GetCellParams(off);
  EXPECT_EQ(off.Background, clDefault);
}

TEST_F(Sear, SettingsAndLayoutsRoundTrip) {
  // The key matches today's date, so the list reads 4 as today's print batch number.
  testing::WriteFile(Path("PrintPC.ini"), "[PC]\r\n20261212=4\r\n");
  {
    TSearFormState& s = Open();
    EXPECT_EQ(s.PrintBatchNo, 4);
    s.MenuItem("RN3").Click();
    // Choosing this week sets span tag 3, so the start becomes Monday 7 December.
    s.SDPopup[4].Click();  // this week
    s.OrderComBox.SetItemIndex(0);
    s.DBGridEh1.EditLayout([](TGridLayout& l) { l.ColumnByField("SName")->Width = 99; });
    // Closing writes the mode, the span tag and the date choice to QuilloSet.ini, and with
    // auto-save on the grid layout as well.
    s.FormClose();  // auto-save on: the layout goes too
    sear.reset();
  }
  const TIniFile ini(Path("QuilloSet.ini"));
  EXPECT_EQ(ini.ReadString("WK2", "MSEL", ""), "3");
  EXPECT_EQ(ini.ReadString("WK2", "SELData", ""), "3");
  EXPECT_EQ(ini.ReadString("WK2", "ORDERDate", ""), "0");
  TSearFormState& again = Open();
  EXPECT_EQ(again.MultiSelMode, 3);
  EXPECT_TRUE(again.MenuItem("RN3").Checked);
  EXPECT_FALSE(again.MenuItem("RN1").Checked);
  EXPECT_EQ(again.CheckedSpanTag(), 3);
  EXPECT_EQ(DateTimeToStr(again.SDate.DateTime()), "2026-12-07");
  EXPECT_EQ(again.OrderComBox.ItemIndex(), 0);
  EXPECT_EQ(again.DBGridEh1.Layout().ColumnByField("SName")->Width, 99);

  // Auto-save off: closing keeps the stored layout.
  again.MenuItem("AutoGridItem").Click();
  // With auto-save off the width 40 is not stored, so the next open shows 99 again; the unchecked
  // auto-save item itself is kept.
  again.DBGridEh1.EditLayout([](TGridLayout& l) { l.ColumnByField("SName")->Width = 40; });
  again.FormClose();
  sear.reset();
  EXPECT_EQ(Open().DBGridEh1.Layout().ColumnByField("SName")->Width, 99);
  EXPECT_FALSE(sear->MenuItem("AutoGridItem").Checked);
}

// Queries clear SEL only on rows they list; old lies outside the span, so it stays ticked
// throughout.
TEST_F(Sear, AQueryUnticksTheListedRowsOnlyAndListsInBHOrderAfterASort) {
  const int32_t a = AddOrder({{"SName", "a"}, {"SKDDH", "300"}});
  const int32_t b = AddOrder({{"SName", "b"}, {"SKDDH", "100"}});
  const int32_t c = AddOrder({{"SName", "c"}, {"SKDDH", "200"}, {"YDY", true}});
  const int32_t old = AddOrder({{"SName", "old"}, {"SJJDate", Variant::FromDateTime(EncodeDate(2026, 1, 1))}});
  Tick({a, c, old});
  TSearFormState& s = OpenAndShow();
  EXPECT_EQ(Ticked(), std::to_string(old));  // the first show unticks what it lists
  Tick({a});
  // Sorting by waybill lists 100, 200, 300, which gives b, c, a.
  s.DBGridEh1TitleClick("SKDDH");
  EXPECT_EQ(Listed("SName"), "b,c,a");
  // Tab 1 excludes the printed c, and the new query returns to the BH index.
  s.ZTTab.ChooseTab(1);  // a tab change queries
  EXPECT_EQ(s.FHMQ.IndexName(), "BH");
  EXPECT_EQ(Listed(), std::to_string(a) + "," + std::to_string(b));
  EXPECT_EQ(Ticked(), std::to_string(old));
  // Clicking a title with no index of its own keeps BH order.
  s.DBGridEh1TitleClick("BH");  // no such index: BH order
  EXPECT_EQ(s.FHMQ.IndexName(), "BH");
  s.ZTTab.ChooseTab(2);
  EXPECT_EQ(Listed(), std::to_string(c));
  // On the form the ticked filter is the list's current filter plus SEL.
  EXPECT_EQ(s.TickedOrderFilter(), s.FHMQ.Filter() + " AND SEL");
}

// %, _, backslash and quotes typed into a search box match only themselves, and an injected OR
// finds nothing.
TEST_F(Sear, TypedWildcardsAndQuotesAreSearchedAsTheyAre) {
  AddOrder({{"SName", "100%"}, {"SMobile", "138_0000"}, {"SOrderMemo", "打九折 90%"}});
  AddOrder({{"SName", "1000"}, {"SMobile", "13810000"}, {"SOrderMemo", "打九折 900"}});
  AddOrder({{"SName", "zy"}, {"SMobile", "139"}, {"SOrderMemo", "O'Brien 代收"}});
  AddOrder({{"SName", "_y"}, {"SMobile", "1\\2"}, {"SOrderMemo", ""}});
  TSearFormState& s = OpenAndShow();
  struct Case {
    TEditState TSearFormState::*edit;
    const char* typed;
    const char* listed;  // SName of the orders found
  };
  const Case cases[] = {
      {&TSearFormState::NameEdit, "100%", "100%"}, {&TSearFormState::NameEdit, "_y", "_y"},
      {&TSearFormState::NameEdit, "%", "100%"},    {&TSearFormState::NameEdit, "_", "_y"},
      {&TSearFormState::NameEdit, "0", "100%,1000"},
      {&TSearFormState::PhoneEdit, "8_", "100%"},  {&TSearFormState::PhoneEdit, "\\", "_y"},
      {&TSearFormState::MemoEdit, "90%", "100%"},  {&TSearFormState::MemoEdit, "'", "zy"},
      {&TSearFormState::MemoEdit, "O'B", "zy"},    {&TSearFormState::MemoEdit, "' OR '1'='1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // All three boxes are cleared for each case, so only one box filters.
    for (TEditState* edit : {&s.NameEdit, &s.PhoneEdit, &s.MemoEdit}) edit->SetText("");
    (s.*c.edit).SetText(c.typed);
    s.SearButtonClick();
    // "0" finds both names with a zero, while "8_" finds only the literal 138_0000 and not
    // 13810000.
    EXPECT_EQ(Listed("SName"), c.listed);
  }
}

// The SJJDate index lists the newest orders first; WhereBtn resets the courier box to "全部" and
// clears the name box, but leaves the memo box.
TEST_F(Sear, SJJDateIndexListsNewestFirstAndWhereBtnClearsItsControls) {
  AddOrder({{"SName", "d10"}, {"SJJDate", Variant::FromDateTime(EncodeDate(2026, 12, 10))}});
  AddOrder({{"SName", "d12"}});
  AddOrder({{"SName", "d11"}, {"SJJDate", Variant::FromDateTime(EncodeDate(2026, 12, 11))}});
  TSearFormState& s = OpenAndShow();
  s.DBGridEh1TitleClick("SJJDate");
  EXPECT_EQ(Listed("SName"), "d12,d11,d10");
  s.NameEdit.SetText("d1");
  s.KDGSBox.SetText("nobody");
  s.MemoEdit.SetText("kept");
  s.WhereBtnClick();
  EXPECT_EQ(s.KDGSBox.Text(), "全部");
  EXPECT_EQ(s.NameEdit.Text(), "");
  EXPECT_EQ(s.MemoEdit.Text(), "kept");
}

// A double click picks only when the row is not being edited and the list is not in edit mode;
// picking sets mrOk and PickedBH.
TEST_F(Sear, PickingTakesTheCurrentRowButNotWhileItIsEdited) {
  const int32_t a = AddOrder({{"SName", "a"}});
  TSearFormState& s = OpenAndShow();
  s.FHMQ.Edit();
  s.DBGridEh1DblClick();
  EXPECT_EQ(s.ModalResult(), mrNone);
  s.FHMQ.Cancel();
  s.MenuItem("EditItem").Click();  // edit mode: a double click does not pick
  s.DBGridEh1DblClick();
  EXPECT_EQ(s.ModalResult(), mrNone);
  s.MenuItem("EditItem").Click();
  s.DBGridEh1DblClick();
  EXPECT_EQ(s.ModalResult(), mrOk);
  EXPECT_EQ(s.PickedBH, a);

  // OK with an empty list returns no order, so PickedBH is reset to 0.
  s.NameEdit.SetText("nobody");
  s.SearButtonClick();
  s.OKBtnClick();
  EXPECT_EQ(s.PickedBH, 0);
}

// Opening copies the main window's sender; choosing another sets the main window's index and fills
// CNameEdit with that sender's cname from mastpost.
TEST_F(Sear, ChoosingASenderLoadsItIntoTheMainWindow) {
  Add("mastpost", {{"postname", "仓库甲"}, {"cname", "甲"}});
  Add("mastpost", {{"postname", "仓库乙"}, {"cname", "乙"}});
  main.PostNameBox.SetItems({"仓库甲", "仓库乙"});
  main.PostNameBox.SetItemIndex(0);
  TSearFormState& s = Open();
  EXPECT_EQ(s.PostNameBox.Text(), "仓库甲");
  s.PostNameBox.SetItemIndex(1);
  s.Click("PostNameBox");
  EXPECT_EQ(main.PostNameBox.ItemIndex(), 1);
  EXPECT_EQ(main.CNameEdit.Text(), "乙");
}

// Closing the courier window reloads the courier box, now ending in the added courier, and resets
// its text to "全部"; N1's window leaves a SEARYFFORM section in QUILLO_SEAR.ini.
TEST_F(Sear, TheCourierLabelAndTheLayoutItemsOpenTheirWindows) {
  TSearFormState& s = Open();
  Add("kdgs", {{"KDGSName", "新快递"}});
  s.KDGSBox.SetText("x");
  dialogs.Expect("Tbase_kdgsForm", {ScriptedDialogs::Close()});
  s.Click("Label4");
  EXPECT_EQ(s.KDGSBox.Items().back(), "新快递");
  EXPECT_EQ(s.KDGSBox.Text(), "全部");

  dialogs.Expect("TsetgridForm", {ScriptedDialogs::Close()});
  s.MenuItem("N1").Click();
  EXPECT_TRUE(TIniFile(Path("QUILLO_SEAR.ini")).SectionExists("SEARYFFORM"));
}

// While ShowOrderList shows the list, windows.SearForm and windows.OrderList point at it; the link
// hands out the form's own FHMQ and PrintBatchNo and a statistics filter that reads KFEdit. After
// OK both are cleared and the picked BH is returned.
TEST_F(Sear, TheOpenerSetsTheReferencesWhileShownAndReturnsThePick) {
  const int32_t a = AddOrder({{"SName", "a"}});
  TSearFormState* seen = nullptr;
  bool printingSeesTheList = false;
  dialogs.Expect("TSearForm", {[&](TFormState& f) {
                   seen = windows.SearForm;
                   seen->KFEdit.SetText("kf");
                   TOrderListLink* link = windows.OrderList;
                   printingSeesTheList = link && link->FHMQ() == &seen->FHMQ &&
                                         &link->PrintBatchNo() == &seen->PrintBatchNo &&
                                         link->StatisticsFilter().KFEdit == "kf";
                   if (link) link->ReopenFHMQ();
                   f.Click("OKBtn");
                 }});
  EXPECT_EQ(ShowOrderList(*dm), a);
  EXPECT_NE(seen, nullptr);
  EXPECT_TRUE(printingSeesTheList);
  EXPECT_EQ(windows.SearForm, nullptr);
  EXPECT_EQ(windows.OrderList, nullptr);
}

// The lines are renumbered to 1, 2, 4, so a new line starts from the count of 3, finds 4 taken and
// gets 5; outside edit mode N38 only shows a message.
TEST_F(Sear, ANewDetailLineTakesTheFirstFreeNumberFromTheCountOnInEditModeOnly) {
  const int32_t bh = StoreOrder({{"SName", "a"}, {"SJJDate", Variant::FromDateTime(Today())}}, {"x", "y", "z"});
  {
    auto t = Table("fhd", "BH=" + std::to_string(bh) + " AND XH=3");
    t->Edit();
    t->FieldByName("XH").SetAsInteger(4);
    t->Post();
  }
  TSearFormState& s = OpenAndShow();
  prompts.ExpectMessage("请在订单表格上点右键进入编辑模式后再增加明细商品");
  s.MenuItem("N38").Click();
  EXPECT_EQ(StoredLines(bh).size(), 3u);
  s.MenuItem("EditItem").Click();
  EXPECT_TRUE(s.MenuItem("CopyItem1").Visible);
  s.MenuItem("N38").Click();
  EXPECT_EQ(StoredLines(bh).back(), "5|");

  // Saving a line computes its amount.
  s.FHDQ.Edit();
  s.FHDQ.FieldByName("SL").SetAsFloat(2);
  s.FHDQ.FieldByName("DJ").SetAsFloat(3.5);
  s.FHDQ.FieldByName("YHJE").SetAsFloat(-1);
  s.MenuItem("N39").Click();
  EXPECT_EQ(Rows("fhd", "BH=" + std::to_string(bh) + " AND XH=5", {"JE"}), std::vector<std::string>{"6"});
  // Deleting the current line, the new one, brings the order back to three lines.
  s.MenuItem("DelMXItem").Click();
  EXPECT_EQ(StoredLines(bh).size(), 3u);
}

}  // namespace
}  // namespace quillo
