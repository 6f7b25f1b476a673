// Waybill entry against the ticked orders and the state scan: what is
// stored, where the list stands afterwards, and the scan's number table
// against a plain search of the orders.
#include <gtest/gtest.h>

#include <random>

#include "SearFixture.h"
#include "core/orderlist/Scan.h"
#include "core/orderlist/ScanYDH.h"
#include "platform/ports/NoticePorts.h"

namespace quillo {
namespace {

using datamtest::Row;
using ScanEntry = datamtest::SearTest;
using StateScan = datamtest::SearTest;

// The window as the user works it: the actions run on its state.
template <class Form>
ScriptedDialogs::Action On(std::function<void(Form&)> work) {
  return [work](TFormState& f) { work(dynamic_cast<Form&>(f)); };
}

void Type(TScanFormState& f, const std::string& entry) {
  f.SKDDHEdit.SetText(entry);
  f.SKDDHEditEnter();
}

TEST_F(ScanEntry, PrefixAndModeMakeTheNumberAndEnterMovesOn) {
  std::vector<int32_t> bhs;
  for (int i = 0; i < 4; ++i) bhs.push_back(AddOrder({{"SName", "n" + std::to_string(i)}, {"SKDDH", "old"}}));
  Tick({bhs[0], bhs[1], bhs[2]});
  TSearFormState& s = OpenAndShow();
  Tick({bhs[0], bhs[1], bhs[2]});  // the show unticked the listed rows
  s.FHMQ.Close();
  s.FHMQ.Open();
  s.FHMQ.Locate("BH", Variant(bhs[3]), 0);
  std::vector<std::string> shown;
  dialogs.Expect("TScanForm", {On<TScanFormState>([&](TScanFormState& f) {
    shown.push_back(f.SName.Caption() + ":" + f.SKDDHEdit.Text());
    f.HeadEdit.SetText(" 12345678 ");
    Type(f, "01");  // prefix + entry, empty suffix
    shown.push_back(f.SName.Caption() + ":" + f.SKDDHEdit.Text());
    f.RB2.SetChecked(true);
    f.RBClick();
    EXPECT_FALSE(f.HeadEdit.Enabled());
    Type(f, "01");  // the scanner's number alone
    Type(f, "");    // the last row: an empty entry stores an empty number and stays
    shown.push_back(f.SName.Caption() + ":" + f.SKDDHEdit.Text());
    f.FormKeyDown(TScanFormState::kVKUp);  // Up moves without storing
    f.SKDDHEdit.SetText("999");
    f.FormKeyDown(TScanFormState::kVKDown);
    shown.push_back(f.SName.Caption());
  })});
  s.ScanBtnClick();
  EXPECT_EQ(shown, (std::vector<std::string>{"n0:old", "n1:old", "n2:", "n2"}));
  EXPECT_EQ(Head(bhs[0], {"SKDDH"}), "1234567801");
  EXPECT_EQ(Head(bhs[1], {"SKDDH"}), "01");
  EXPECT_EQ(Head(bhs[2], {"SKDDH"}), "");
  EXPECT_EQ(Head(bhs[3], {"SKDDH"}), "old");
  // Back on the order that was current, the numbers visible.
  EXPECT_EQ(s.FHMQ.FieldByName("BH").AsInteger(), bhs[3]);
  EXPECT_FALSE(s.ScanQ.Active());
  EXPECT_EQ(dm->Windows().ScanForm, nullptr);
}

TEST_F(ScanEntry, PriorAndNextStoreTheEntryFirst) {
  std::vector<int32_t> bhs;
  for (int i = 0; i < 3; ++i) bhs.push_back(AddOrder({{"SName", "n" + std::to_string(i)}}));
  TSearFormState& s = OpenAndShow();
  s.CkyBtnClick();
  dialogs.Expect("TScanForm", {On<TScanFormState>([&](TScanFormState& f) {
    f.RB2.SetChecked(true);
    f.SKDDHEdit.SetText("A1");
    EXPECT_TRUE(f.DBNavPlus1.BtnClick(nbNext));
    EXPECT_EQ(f.SName.Caption(), "n1");
    f.SKDDHEdit.SetText("B2");
    EXPECT_TRUE(f.DBNavPlus1.BtnClick(nbPrior));
    EXPECT_EQ(f.SName.Caption(), "n0");
    EXPECT_EQ(f.SKDDHEdit.Text(), "A1");  // the row's number, shown for replacing
  })});
  s.ScanBtnClick();
  EXPECT_EQ(Head(bhs[0], {"SKDDH"}), "A1");
  EXPECT_EQ(Head(bhs[1], {"SKDDH"}), "B2");
}

TEST_F(ScanEntry, NothingTickedSaysSoAndOpensNoWindow) {
  AddOrder({{"SName", "a"}});
  TSearFormState& s = OpenAndShow();
  prompts.ExpectMessage("请选择需要录入的订单");
  s.ScanBtnClick();
  EXPECT_FALSE(s.ScanQ.Active());
}

TEST_F(ScanEntry, ScanButtonOffersThePopupOnlyWithPickChecking) {
  AddOrder({{"SName", "a"}});
  TSearFormState& s = OpenAndShow();
  int popups = 0;
  s.OnPopupScanPop = [&popups] { ++popups; };
  prompts.ExpectMessage("请选择需要录入的订单");  // without pick checking the entry runs at once
  s.Click("ScanBtn");
  EXPECT_EQ(popups, 0);
  main.ScanSPCodeCB.SetChecked(true);
  s.Click("ScanBtn");
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(s.ScanPop.size(), 3u);
}

class StateScanTest : public datamtest::SearTest {
 protected:
  RecordingNotices notices;
  ScopedPort<NoticePort> noticePort{notices};
};

TEST_F(StateScanTest, HitMissBlankAndTwice) {
  const int32_t a = AddOrder({{"SName", "张三"}, {"SDW", "zs"}, {"SKDD", "中通"}, {"SKDDH", "7001"}});
  const int32_t b = AddOrder({{"SName", "李四"}, {"SKDDH", "7002"}});
  AddOrder({{"SName", "王五"}, {"SKDDH", "7002"}});  // one number on two orders: the lower BH is ticked
  TSearFormState& s = OpenAndShow();
  std::vector<std::string> labels;
  dialogs.Expect("TScanYDHForm", {On<TScanYDHFormState>([&](TScanYDHFormState& f) {
    for (const char* entry : {" 7001 ", "7001", "9999", "  ", "7002"}) {
      f.SKDDHEdit.SetText(entry);
      f.SKDDHEditEnter();
      labels.push_back(f.XXLab.Caption());
      EXPECT_EQ(f.SKDDHEdit.Text(), "");
    }
    f.HeaderDblClick();
  })});
  prompts.ExpectMessage("未找到匹配的运单号，请重新扫描").ExpectMessage("请扫描运单号");
  s.ScanYDHItemClick();
  const std::string hit = "扫描运单信息：中通,7001   张三   zs";
  EXPECT_EQ(labels, (std::vector<std::string>{hit, hit, hit, hit, "扫描运单信息：,7002   李四   "}));
  EXPECT_EQ(notices.sounds, (std::vector<std::string>{"OKWAV", "OKWAV", "NOWAV", "OKWAV", "NOWAV"}));
  EXPECT_EQ(Ticked(), Join({std::to_string(a), std::to_string(b)}));
  EXPECT_EQ(dm->Windows().ScanYDHForm, nullptr);
}

TEST_F(StateScanTest, GroupsSetTheTickedRowsOnlyAndCancelChangesNothing) {
  const int32_t a = AddOrder({{"SName", "a"}, {"SKDDH", "1"}, {"YDY", false}});
  const int32_t b = AddOrder({{"SName", "b"}, {"SKDDH", "2"}});
  const int32_t c = AddOrder({{"SName", "c"}, {"SKDDH", "3"}});
  TSearFormState& s = OpenAndShow();
  dialogs.Expect("TScanYDHForm", {On<TScanYDHFormState>([&](TScanYDHFormState& f) {
    for (const char* entry : {"1", "3"}) {
      f.SKDDHEdit.SetText(entry);
      f.SKDDHEditEnter();
    }
    f.Click("SpeedButton2");  // cancelled
    f.RB4.SetChecked(true);   // the printed group shows "未打印": the shipped group ignores it
    f.Click("SpeedButton2");
    f.Click("SetZBtn");
  })});
  prompts.ExpectMessage("是否将扫描选中的订单进行批量设置成已发货?", IDCANCEL)
      .ExpectMessage("是否将扫描选中的订单进行批量设置成已发货?", IDOK)
      .ExpectMessage("批量设置成功")
      .ExpectMessage("是否将扫描选中的订单进行批量设置成囤货中?", IDOK)
      .ExpectMessage("批量设置成功");
  s.ScanYDHItemClick();
  EXPECT_EQ(Head(a, {"YFH", "STOPFH", "YDY"}), "True|True|False");
  EXPECT_EQ(Head(b, {"YFH", "STOPFH"}), "False|False");
  EXPECT_EQ(Head(c, {"YFH", "STOPFH"}), "True|True");
}

// The number table answers as a scan of the listed orders in list order
// would: the first order with exactly that number.
TEST_F(StateScanTest, NumberTableAgreesWithAScanningSearch) {
  std::mt19937 random(49);
  const std::vector<std::string> numbers{"", "100", "101", "1010", "A7", "a7", " 5"};
  for (int i = 0; i < 60; ++i)
    AddOrder({{"SName", "o" + std::to_string(i)}, {"SKDDH", numbers[random() % numbers.size()]},
              {"YDY", bool(random() % 2)}});
  TSearFormState& s = OpenAndShow();
  s.ZTTab.ChooseTab(1);  // unprinted orders only: the table holds what is listed
  TScanYDHFormState f(s);
  f.FormShow();
  for (const std::string& n : numbers) {
    int32_t scanned = 0;
    for (f.ScanYDHQ.First(); !f.ScanYDHQ.Eof() && !scanned; f.ScanYDHQ.Next())
      if (f.ScanYDHQ.FieldByName("SKDDH").AsString() == n && !n.empty())
        scanned = f.ScanYDHQ.FieldByName("BH").AsInteger();
    auto it = f.Index().find(n);
    EXPECT_EQ(it == f.Index().end() ? 0 : it->second.front(), scanned) << "number '" << n << "'";
  }
  f.FormClose();
}

}  // namespace
}  // namespace quillo
