// The order list's printing: what each item, button, label and key hands
// the printing road (call, template, filter, index, the two print globals),
// the checks before printing, and both kinds at once.
#include <gtest/gtest.h>

#include "SearFixture.h"
#include "core/datamodule/PrintRoad.h"

namespace quillo {
namespace {

using datamtest::Row;

// The printing road as a recorder: one line per call with what it was handed
// and the two globals as the road saw them.
struct RecordingPrintRoad : TPrintRoad {
  // Keeps a reference to the program state and reads RepVarType and PrintType at each call, so
  // every record shows the globals as they were when the road was called.
  explicit RecordingPrintRoad(const TProgramState& program) : program_(program) {}
  bool LoadMyReport(const std::string& name, const std::string& action) override {
    return Record("LoadMyReport " + name + " " + action);
  }
  // The single-row calls record the row's SName, showing which order was handed over.
  bool LoadMyReportDB(const std::string& name, TDataSet& row) override {
    return Record("LoadMyReportDB " + name + " " + row.FieldByName("SName").AsString());
  }
  bool LoadMyReportALLDB(const std::string& name, const std::string& filter, const std::string& index) override {
    return Record("LoadMyReportALLDB " + name + " [" + filter + "] " + index);
  }
  bool PrintFHD(const std::string& name, TDataSet& row) override {
    return Record("PrintFHD " + name + " " + row.FieldByName("SName").AsString());
  }
  bool PrintALLFHD(const std::string& name, const std::string& filter, const std::string& index) override {
    return Record("PrintALLFHD " + name + " [" + filter + "] " + index);
  }
  // These two return nothing, so Record's answer is dropped.
  void PrintBB(const std::string& category) override { Record("PrintBB " + category); }
  void showmenu(const std::string& category) override { Record("showmenu " + category); }
  // Not recorded: no test expects these calls.
  void showreport(const std::string&) override {}
  void designreport(const std::string&) override {}
  void NsetupClick() override {}

  // Appends "call / RepVarType PrintType" and returns loads; setting loads to false makes every
  // template load fail.
  bool Record(const std::string& call) {
    calls.push_back(call + " / " + program_.RepVarType + " " + program_.PrintType);
    return loads;
  }
  std::vector<std::string> calls;
  bool loads = true;

 private:
  const TProgramState& program_;
};

class SearPrint : public datamtest::SearTest {
 protected:
  // dm exists only after the base SetUp, so the road is installed here and taken out again before
  // the base TearDown, while dm is still there.
  void SetUp() override {
    SearTest::SetUp();
    dm->SetPrintRoad(&road);
  }
  void TearDown() override {
    dm->SetPrintRoad(nullptr);
    SearTest::TearDown();
  }
  // Three orders, the second and third ticked; the list on the first.
  TSearFormState& ListWithTicks() {
    AddOrder({{"SName", "张三"}, {"SAddress", "北京 北京 朝阳区 一路"}});
    AddOrder({{"SName", "李四"}, {"SAddress", "上海 上海 浦东 二路"}});
    AddOrder({{"SName", "王五"}, {"SAddress", "广东 广州 天河 三路"}, {"SSendType", "平邮"}});
    TSearFormState& s = OpenAndShow();  // which unticks the listed orders
    for (int row : {2, 3}) {
      s.FHMQ.SetRecNo(row);
      s.FHMQ.Edit();
      s.FHMQ.FieldByName("SEL").SetAsBoolean(true);
      s.FHMQ.Post();
    }
    // Index 1 picks the 圆通 waybill template; the empty first dispatch-note entry is the
    // no-template case used further down.
    s.RepBox.SetItems({"申通快递单", "圆通快递单"});
    s.RepBox.SetItemIndex(1);
    s.FHDRepBox.SetItems({"", "发货单"});
    s.FHDRepBox.SetItemIndex(1);
    // Single prints work on the current row, so the first order, 张三, is the one handed over.
    s.FHMQ.First();
    return s;
  }
  // The ticked-orders filter in brackets followed by the index BH, the form Record gives the batch
  // calls.
  std::string Ticked(const TSearFormState& s) const { return "[" + s.TickedOrderFilter() + "] BH"; }

  RecordingPrintRoad road{program};
};

TEST_F(SearPrint, EachItemButtonLabelAndKeyHandsTheRoadItsCall) {
  TSearFormState& s = ListWithTicks();
  const std::string ticked = Ticked(s);
  // The filter ends with the ticked condition on SEL.
  ASSERT_NE(ticked.find(" AND SEL]"), std::string::npos) << ticked;
  // The letter pairs are the two globals: A with S for one waybill, B with SF for one dispatch
  // note, A with P and B with PF for the batch forms.
  const std::string one = "LoadMyReportDB 圆通快递单 张三 / A S";
  const std::string oneNote = "PrintFHD 发货单 张三 / B SF";
  const std::string all = "LoadMyReportALLDB 圆通快递单 " + ticked + " / A P";
  const std::string allNotes = "PrintALLFHD 发货单 " + ticked + " / B PF";
  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> calls;
  };
  // Plain and Ctrl-only F1 and F2 print; with Shift or Alt added nothing reaches the road.
  const Case cases[] = {
      {"N9", [&] { s.MenuItem("N9").Click(); }, {one}},
      {"OnePrintKDDMenu", [&] { s.MenuItem("OnePrintKDDMenu").Click(); }, {one}},
      {"N11", [&] { s.MenuItem("N11").Click(); }, {oneNote}},
      {"OnePrintFHDMenu", [&] { s.MenuItem("OnePrintFHDMenu").Click(); }, {oneNote}},
      {"PLPrintKDDMenu", [&] { s.MenuItem("PLPrintKDDMenu").Click(); }, {all}},
      {"Label16", [&] { s.Click("Label16"); }, {all}},
      {"PLPrintFHDMenu", [&] { s.MenuItem("PLPrintFHDMenu").Click(); }, {allNotes}},
      {"Label15", [&] { s.Click("Label15"); }, {allNotes}},
      {"F1", [&] { s.FormKeyDown(kVKF1, 0); }, {one}},
      {"F2", [&] { s.FormKeyDown(kVKF2, 0); }, {oneNote}},
      {"Ctrl+F1", [&] { s.FormKeyDown(kVKF1, kCtrlKey); }, {all}},
      {"Ctrl+F2", [&] { s.FormKeyDown(kVKF2, kCtrlKey); }, {allNotes}},
      {"Shift+F1", [&] { s.FormKeyDown(kVKF1, kShiftKey); }, {}},
      {"Ctrl+Shift+F2", [&] { s.FormKeyDown(kVKF2, kCtrlKey | kShiftKey); }, {}},
      {"Alt+F1", [&] { s.FormKeyDown(kVKF1, kAltKey); }, {}},
      {"PrintButton", [&] { s.Click("PrintButton"); }, {"PrintBB TJR / T "}},
  };
  for (const Case& c : cases) {
    road.calls.clear();
    // PrintType is set to x before every case, so each expected record shows the value the action
    // itself set; PrintButton's record shows it cleared to empty.
    program.PrintType = "x";
    c.act();
    EXPECT_EQ(road.calls, c.calls) << c.what;
  }
}

// Even with no ticked order the batch key hands the road the ticked filter instead of refusing.
TEST_F(SearPrint, NothingTickedStillHandsTheTickedFilterOn) {
  AddOrder({{"SName", "张三"}});
  TSearFormState& s = OpenAndShow();
  s.RepBox.SetItems({"申通快递单"});
  s.RepBox.SetItemIndex(0);
  s.FormKeyDown(kVKF1, kCtrlKey);
  EXPECT_EQ(road.calls, (std::vector<std::string>{"LoadMyReportALLDB 申通快递单 " + Ticked(s) + " / A P"}));
}

TEST_F(SearPrint, ChecksBeforeASingleWaybill) {
  AddOrder({{"SName", "张三"}, {"SAddress", ""}});
  AddOrder({{"SName", "李四"}, {"SAddress", "上海"}, {"YDY", true}});
  TSearFormState& s = OpenAndShow();
  s.RepBox.SetItems({"申通快递单"});
  s.RepBox.SetItemIndex(0);

  // No address with PCCB1: the message, nothing printed.
  main.PCCB1.SetChecked(true);
  // 张三 is first and has no address.
  s.FHMQ.First();
  prompts.ExpectMessage("不存在收件人姓名或地址,请检查收件人信息是否完整,您也可以从系统设置中将检测项去掉");
  s.MenuItem("N9").Click();
  EXPECT_TRUE(road.calls.empty());

  // Printed with PCCB5: the question; Cancel prints nothing, OK prints.
  main.PCCB5.SetChecked(true);
  // 李四 was already printed (YDY).
  s.FHMQ.Next();
  prompts.ExpectMessage("该订单已经打印,是否继续打印?", IDCANCEL);
  s.MenuItem("N9").Click();
  EXPECT_TRUE(road.calls.empty());
  prompts.ExpectMessage("该订单已经打印,是否继续打印?", IDOK);
  s.MenuItem("N9").Click();
  EXPECT_EQ(road.calls, (std::vector<std::string>{"LoadMyReportDB 申通快递单 李四 / A S"}));

  // A template the road cannot load.
  road.loads = false;
  main.PCCB5.SetChecked(false);
  prompts.ExpectMessage(kLoadReportFailed);
  s.MenuItem("N9").Click();

  // An empty list: nothing at all.
  road.calls.clear();
  // BH=0 matches no order, so both single-print items do nothing and ask nothing.
  s.OpenOrders("BH=0", "BH");
  s.MenuItem("N9").Click();
  s.MenuItem("N11").Click();
  EXPECT_TRUE(road.calls.empty());
}

TEST_F(SearPrint, SurfaceMailAmongTheTickedIsAskedOnceAndCancelPrintsNothing) {
  TSearFormState& s = ListWithTicks();
  // 王五, ticked, goes by surface mail, so the check raises its question once for the whole batch.
  main.PCCB8.SetChecked(true);
  prompts.ExpectMessage("您所选择的订单中含有EMS或平邮，是否继续打印", IDCANCEL);
  s.FormKeyDown(kVKF1, kCtrlKey);
  EXPECT_TRUE(road.calls.empty());
  // After Cancel the helper query is closed too.
  EXPECT_FALSE(dm->TempQ.Active());
  prompts.ExpectMessage("您所选择的订单中含有EMS或平邮，是否继续打印", IDOK);
  s.FormKeyDown(kVKF1, kCtrlKey);
  EXPECT_EQ(road.calls.size(), 1u);

  // Untick the surface-mail order: no question.
  s.FHMQ.Last();
  s.FHMQ.Edit();
  s.FHMQ.FieldByName("SEL").SetAsBoolean(false);
  s.FHMQ.Post();
  s.FormKeyDown(kVKF1, kCtrlKey);
  EXPECT_EQ(road.calls.size(), 2u);
}

TEST_F(SearPrint, BatchDispatchNotesNeedATemplate) {
  TSearFormState& s = ListWithTicks();
  // Index 0 is the empty entry, so no dispatch-note template is chosen.
  s.FHDRepBox.SetItemIndex(0);
  prompts.ExpectMessage("请选择发货单报表进行打印");
  s.FormKeyDown(kVKF2, kCtrlKey);
  EXPECT_TRUE(road.calls.empty());
}

TEST_F(SearPrint, BothKindsAtOnceNeedTwoPrintersElseThePopupOpens) {
  TSearFormState& s = ListWithTicks();
  std::vector<std::string> popups;
  s.OnPopupAtButton = [&popups](const std::string& menu, const std::string& button) {
    popups.push_back(menu + "@" + button);
  };
  // Without double printing, each button opens its popup instead of printing.
  s.Click("PrintBtn");
  s.Click("PrintAllBtn");
  EXPECT_EQ(popups, (std::vector<std::string>{"OnePrintPop@PrintBtn", "PLPrintPop@PrintAllBtn"}));
  EXPECT_TRUE(road.calls.empty());

  // Double printing with both choosers empty (the default printer twice).
  main.DoublePrintCB.SetChecked(true);
  // Both printer choosers empty mean the same printer for both kinds, so each button is refused
  // with this message and no popup opens.
  const char* kSame = "您设置了同时打印快递单及发货单,这需要先指定不同的打印机,请在系统设置中重新设置";
  prompts.ExpectMessage(kSame).ExpectMessage(kSame);
  s.Click("PrintBtn");
  s.Click("PrintAllBtn");
  EXPECT_TRUE(road.calls.empty());

  // With different printers for waybill and note, each button prints both kinds through the road,
  // and no further popup opens.
  main.PrintABox.SetItems({"", "标签机", "激光"});
  main.PrintABox.SetItemIndex(1);
  main.PrintBBox.SetItems({"", "标签机", "激光"});
  main.PrintBBox.SetItemIndex(2);
  s.Click("PrintBtn");
  s.Click("PrintAllBtn");
  const std::string ticked = Ticked(s);
  EXPECT_EQ(road.calls, (std::vector<std::string>{"LoadMyReportDB 圆通快递单 张三 / A S", "PrintFHD 发货单 张三 / B SF",
                                                  "LoadMyReportALLDB 圆通快递单 " + ticked + " / A P",
                                                  "PrintALLFHD 发货单 " + ticked + " / B PF"}));
  EXPECT_EQ(popups.size(), 2u);
}

TEST_F(SearPrint, TheStatisticsMenuIsFilledThenOpened) {
  TSearFormState& s = ListWithTicks();
  int opened = 0;
  // The hook checks the menu was filled through showmenu before it opens.
  s.OnShowPrintMenu = [&] {
    EXPECT_EQ(road.calls, (std::vector<std::string>{"showmenu TJR / T "}));
    ++opened;
  };
  s.Click("PrintMenuButton");
  EXPECT_EQ(opened, 1);
}

}  // namespace
}  // namespace quillo
