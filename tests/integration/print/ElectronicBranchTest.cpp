// The electronic-waybill branch through the order list's two printing roads
// on the delivered electronic templates: the account window, the courier
// calls, what is stored in each order and what reaches the printer.
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>

#include "integration/courier/DZMDPrintF.h"
#include "integration/print/ElectronicBranch.h"
#include "PrintRoadFixture.h"

namespace quillo::printtest {
namespace {

// Courier services answering from tables keyed by the receiver's name (the
// transfer-centre code by the address), recording every call.
class ScriptedCouriers : public datamtest::SilentCourierServices {
 public:
  // Each STO_vip0009 call takes the front answer; once the queue is empty the answer is an empty
  // string, which the cases use for "no numbers". One answer may carry several numbers separated
  // by commas, as "S1,S2" for a three-order batch.
  std::deque<std::string> stoNumbers;  // one answer per STO_vip0009 call
  // Replies keyed by receiver name, with ytoCodes keyed by address; a missing key answers an empty
  // string. As the cases expect it, the STO reply "S1;T甲;浙A" is stored as number S1 and
  // destination "-浙A", and the ZTO reply "Z1;杭州" as Z1 and "杭州".
  std::map<std::string, std::string> stoUploads, ytoCodes, ytoOrders, ztoOrders;
  // Matched as a prefix of the recorded call text, so "STO_vip0007" raises for "STO_vip0007 甲 S1".
  // The call is recorded before it raises.
  std::string throwOn;  // a call name that raises
  // Runs on every recorded call before any raise, so a test can sample program state in the middle
  // of an upload.
  std::function<void()> onCall;
  // Each entry is the call name plus its arguments, compared whole and in order against
  // Case::calls.
  std::vector<std::string> calls;

  // The count is the number of orders still needing a number: a case whose order already holds S9
  // expects "STO_vip0009 0".
  void STO_vip0009(int count, std::string& numbers) override {
    Call("STO_vip0009 " + std::to_string(count));
    // Cleared first so an exhausted queue answers "" rather than leaving the caller's old text.
    numbers.clear();
    if (!stoNumbers.empty()) {
      numbers = stoNumbers.front();
      stoNumbers.pop_front();
    }
  }
  void STO_vip0007(TDataSet& row, std::string& result) override {
    result = Reply("STO_vip0007", stoUploads, row);
  }
  // Keyed by the full address, which AddOrder builds as "地址" plus the name.
  void YTO_MddCode(std::string_view address, std::string& code) override {
    Call("YTO_MddCode " + std::string(address));
    code = ytoCodes.count(std::string(address)) ? ytoCodes[std::string(address)] : "";
  }
  void YTO_RequestOrder(TDataSet& row, std::string& result) override {
    result = Reply("YTO_RequestOrder", ytoOrders, row);
  }
  void ZTO_UpOrder(TDataSet& row, std::string& result) override { result = Reply("ZTO_UpOrder", ztoOrders, row); }

 private:
  // Order matters: record, then onCall, then the possible raise, so a raising call still shows in
  // calls and onCall still sees it.
  void Call(const std::string& call) {
    calls.push_back(call);
    if (onCall) onCall();
    if (!throwOn.empty() && call.rfind(throwOn, 0) == 0) throw std::runtime_error("服务中断");
  }
  // Records the receiver and the SKDDH the row carries at upload time; with an empty number the
  // entry ends in a space, as "YTO_RequestOrder 甲 ".
  std::string Reply(const std::string& name, std::map<std::string, std::string>& replies, TDataSet& row) {
    const std::string who = row.FieldByName("SName").AsString();
    Call(name + " " + who + " " + row.FieldByName("SKDDH").AsString());
    return replies.count(who) ? replies[who] : "";
  }
};

// The name keys the scripted replies and is what PrintedNames looks for on pages; skddh and kfname
// seed the order's number and status, such as "TSOK" for accepted or "TSERR" for a failed upload.
struct OrderSpec {
  std::string name, skddh, kfname;
};

struct Case {
  std::string label;
  std::string templateName;
  bool batch = false;
  std::vector<OrderSpec> orders;
  std::function<void(ScriptedCouriers&)> script;
  // The page index the account window must show: 0 for STO and the unnamed courier, 1 for YTO, 2
  // for ZTO, as CourierPage maps them.
  int tag = 0;
  bool ok = true;       // the account window's answer
  // -1 never stops; 1 stops at the first progress position, 2 at the second.
  int stopAt = -1;      // the progress position where the user presses stop
  // Prompts the run must raise, in order; an empty list means none.
  std::vector<std::string> messages;
  std::vector<std::string> calls;
  // "|||" means all four fields stayed empty, so the order was left untouched.
  std::vector<std::string> stored;   // per order: SKDD|SKDDH|SMDD|KFNAME
  // A name appears once for each printed page that contains it.
  std::vector<std::string> printed;  // names on the printed pages, in order
};

std::string Address(const std::string& name) { return "地址" + name; }

class ElectronicBranchTest : public PrintRoadTest {
 protected:
  void SetUp() override {
    PrintRoadTest::SetUp();
    // Replaces the MarkServices set by PrintRoadTest::SetUp, so every courier call in these tests
    // reaches the scripted tables.
    dm->SetCourierServices(&couriers);
    branch = std::make_unique<TElectronicBranch>(*dm);
    // From here the road's waybill loads pass through the branch.
    branch->InstallInto(*road);
    main.PCCB3.SetChecked(true);
    main.PCCB2.SetChecked(true);
    main.PCCB3_1.SetChecked(true);
    main.PCCB2_1.SetChecked(true);
    // A template of a courier naming no service: the STO page and road.
    auto reports = Table("report", "repname='申通电子快递单'");
    // The new row reuses the STO template's bytes under a name that names no courier, so that case
    // prints with the same layout.
    const std::string bytes = reports->FieldByName("repnr").AsString();
    Add("report", {{"repname", "电子面单快递单"}, {"replei", ""}, {"bzname", "电子面单"}, {"repnr", bytes},
                   {"isshow", true}, {"bz", "N"}});
  }
  void TearDown() override {
    // The road is released before the branch it was given by InstallInto; the base TearDown then
    // checks every scripted window was answered.
    road.reset();
    branch.reset();
    PrintRoadTest::TearDown();
  }

  int32_t AddOrder(const OrderSpec& o) {
    // SOrderID "T甲;X甲" is what the batch message quotes, e.g. "丙（订单号 T丙;X丙）".
    return Add("fhm", {{"SName", o.name}, {"SAddress", Address(o.name)}, {"SEL", true}, {"SKDDH", o.skddh},
                       {"KFNAME", o.kfname}, {"SOrderID", "T" + o.name + ";X" + o.name}});
  }
  std::string Stored(int32_t bh) {
    auto t = Table("fhm", "BH=" + std::to_string(bh));
    return t->FieldByName("SKDD").AsString() + "|" + t->FieldByName("SKDDH").AsString() + "|" +
           t->FieldByName("SMDD").AsString() + "|" + t->FieldByName("KFNAME").AsString();
  }
  // Scans every page of every job; a page naming two orders adds both names.
  std::vector<std::string> PrintedNames(const std::vector<OrderSpec>& orders) {
    std::vector<std::string> names;
    for (const auto& job : printer.jobs)
      for (const auto& page : job.pages)
        for (const auto& o : orders)
          if (page.find(o.name) != std::string::npos) names.push_back(o.name);
    return names;
  }
  void ExpectAccountWindow(int tag, bool ok) {
    // Checks the window opened on the expected courier page, then presses SetBtn to accept or
    // CloseBtn to cancel.
    dialogs.Expect("TDZMDPrintForm", {[tag](TFormState& f) { EXPECT_EQ(static_cast<TDZMDPrintFormState&>(f).Tag, tag); },
                                      ScriptedDialogs::Click(ok ? "SetBtn" : "CloseBtn")});
  }

  ScriptedCouriers couriers;
  std::unique_ptr<TElectronicBranch> branch;
};

const std::vector<Case>& Cases() {
  // Static so the instantiation's range and each test's index see one and the same vector.
  static const std::vector<Case> cases = {
      {"cancel changes and prints nothing", "申通电子快递单", false, {{"甲", "", ""}}, nullptr, 0, false, -1,
       {}, {}, {"|||"}, {}},
      {"STO without a number", "申通电子快递单", false, {{"甲", "", ""}},
       [](ScriptedCouriers& c) { c.stoNumbers = {"S1"}; c.stoUploads["甲"] = "S1;T甲;浙A"; }, 0, true, -1,
       {}, {"STO_vip0009 1", "STO_vip0007 甲 S1"}, {"申通电子|S1|-浙A|TSOK"}, {"甲"}},
      {"STO with a number, TSERR uploads again", "申通电子快递单", false, {{"甲", "S9", "TSERR"}},
       [](ScriptedCouriers& c) { c.stoUploads["甲"] = "S9;T甲;沪B"; }, 0, true, -1,
       {}, {"STO_vip0009 0", "STO_vip0007 甲 S9"}, {"|S9|-沪B|TSOK"}, {"甲"}},
      {"STO accepted is not sent again", "申通电子快递单", false, {{"甲", "S9", "TSOK"}}, nullptr, 0, true, -1,
       {}, {"STO_vip0009 0"}, {"|S9||TSOK"}, {"甲"}},
      {"STO with a collected service name is uploaded", "申通电子快递单", false, {{"甲", "", "小王"}},
       [](ScriptedCouriers& c) { c.stoNumbers = {"S1"}; c.stoUploads["甲"] = "S1;T甲;浙A"; }, 0, true, -1,
       {}, {"STO_vip0009 1", "STO_vip0007 甲 S1"}, {"申通电子|S1|-浙A|TSOK"}, {"甲"}},
      {"STO without numbers", "申通电子快递单", false, {{"甲", "", ""}}, nullptr, 0, true, -1,
       {"未获取到申通总部运单号"}, {"STO_vip0009 1"}, {"|||"}, {}},
      {"STO number SKDDH cannot hold counts as none", "申通电子快递单", false, {{"甲", "", ""}},
       [](ScriptedCouriers& c) { c.stoNumbers = {std::string(33, '7') + ",\x01" "12"}; }, 0, true, -1,
       {"未获取到申通总部运单号"}, {"STO_vip0009 1"}, {"|||"}, {}},
      {"STO empty upload reply", "申通电子快递单", false, {{"甲", "", ""}},
       [](ScriptedCouriers& c) { c.stoNumbers = {"S1"}; }, 0, true, -1,
       {"无上传成功的订单进行打印,不能进行打印"}, {"STO_vip0009 1", "STO_vip0007 甲 S1"},
       {"申通电子|S1|-|TSERR"}, {}},
      {"a courier naming no service takes the STO road", "电子面单快递单", false, {{"甲", "", ""}},
       [](ScriptedCouriers& c) { c.stoNumbers = {"S1"}; c.stoUploads["甲"] = "S1;T甲;浙A"; }, 0, true, -1,
       {}, {"STO_vip0009 1", "STO_vip0007 甲 S1"}, {"电子面单|S1|-浙A|TSOK"}, {"甲"}},
      {"YTO code missing", "圆通电子快递单", false, {{"甲", "", ""}}, nullptr, 1, true, -1,
       {"未获取到目的地条形码"}, {"YTO_MddCode 地址甲"}, {"|||"}, {}},
      {"YTO accepted", "圆通电子快递单", false, {{"甲", "", ""}},
       [](ScriptedCouriers& c) { c.ytoCodes["地址甲"] = "021"; c.ytoOrders["甲"] = "Y1;沪"; }, 1, true, -1,
       {}, {"YTO_MddCode 地址甲", "YTO_RequestOrder 甲 "}, {"圆通电子|Y1|沪|TSOK021"}, {"甲"}},
      {"YTO already accepted", "圆通电子快递单", false, {{"甲", "Y1", "TSOK021"}}, nullptr, 1, true, -1,
       {}, {}, {"|Y1||TSOK021"}, {"甲"}},
      {"YTO refused", "圆通电子快递单", false, {{"甲", "", ""}},
       [](ScriptedCouriers& c) { c.ytoCodes["地址甲"] = "021"; }, 1, true, -1,
       {"无上传成功的订单进行打印,不能进行打印"}, {"YTO_MddCode 地址甲", "YTO_RequestOrder 甲 "},
       {"|||021"}, {}},
      {"ZTO with a number is not uploaded", "中通电子快递单", false, {{"甲", "Z9", ""}}, nullptr, 2, true, -1,
       {"无上传成功的订单进行打印,不能进行打印"}, {}, {"|Z9||"}, {}},
      {"ZTO accepted", "中通电子快递单", false, {{"甲", "", ""}},
       [](ScriptedCouriers& c) { c.ztoOrders["甲"] = "Z1;杭州"; }, 2, true, -1,
       {}, {"ZTO_UpOrder 甲 "}, {"中通电子|Z1|杭州|TSOK"}, {"甲"}},
      {"stop keeps the upload, prints nothing", "中通电子快递单", false, {{"甲", "", ""}},
       [](ScriptedCouriers& c) { c.ztoOrders["甲"] = "Z1;杭州"; }, 2, true, 1,
       {}, {"ZTO_UpOrder 甲 "}, {"中通电子|Z1|杭州|TSOK"}, {}},
      // Batches.
      {"STO batch with fewer numbers than orders", "申通电子快递单", true,
       {{"甲", "", ""}, {"乙", "", "TSERR"}, {"丙", "", ""}},
       [](ScriptedCouriers& c) {
         // Two numbers for three orders: 甲 gets S1, 乙 gets S2 and 丙 gets none, so 丙 is neither
         // uploaded nor printed and is listed in the message.
         c.stoNumbers = {"S1,S2"};
         // 丙's reply is never asked for, because 丙 has no number to upload with.
         c.stoUploads = {{"甲", "S1;T甲;A"}, {"乙", "S2;T乙;B"}, {"丙", "X;T丙;C"}};
       },
       0, true, -1,
       {"申通总部返回的运单号少于订单数，以下1个订单没有获取到运单号，不打印（请稍后重新打印这些订单）：\n"
        "丙（订单号 T丙;X丙）"},
       {"STO_vip0009 3", "STO_vip0007 甲 S1", "STO_vip0007 乙 S2"},
       {"申通电子|S1|-A|TSOK", "申通电子|S2|-B|TSOK", "|||"}, {"甲", "乙"}},
      {"STO batch: a lower-case tsok still prints, nothing numbered", "申通电子快递单", true,
       {{"甲", "S7", "tsok"}, {"乙", "S8", ""}},
       [](ScriptedCouriers& c) { c.stoUploads["乙"] = "S8;T乙;B"; }, 0, true, -1,
       {}, {"STO_vip0009 0", "STO_vip0007 乙 S8"}, {"|S7||tsok", "|S8|-B|TSOK"}, {"甲", "乙"}},
      {"STO batch without numbers", "申通电子快递单", true, {{"甲", "", ""}}, nullptr, 0, true, -1,
       {"未获取到申通总部运单号"}, {"STO_vip0009 1"}, {"|||"}, {}},
      {"YTO batch: an order without a code is not sent", "圆通电子快递单", true,
       {{"甲", "", ""}, {"乙", "", ""}, {"丙", "", ""}},
       [](ScriptedCouriers& c) {
         // 乙 has no code, so no YTO_RequestOrder is sent for it and its row stays "|||" while 甲
         // and 丙 are stored and printed.
         c.ytoCodes = {{"地址甲", "010"}, {"地址丙", "030"}};
         c.ytoOrders = {{"甲", "Y1;京"}, {"丙", "Y3;粤"}};
       },
       1, true, -1, {},
       {"YTO_MddCode 地址甲", "YTO_MddCode 地址乙", "YTO_MddCode 地址丙", "YTO_RequestOrder 甲 ",
        "YTO_RequestOrder 丙 "},
       {"圆通电子|Y1|京|TSOK010", "|||", "圆通电子|Y3|粤|TSOK030"}, {"甲", "丙"}},
      {"YTO batch without any code", "圆通电子快递单", true, {{"甲", "", ""}}, nullptr, 1, true, -1,
       {"未获取到目的地条形码"}, {"YTO_MddCode 地址甲"}, {"|||"}, {}},
      {"ZTO batch where one order fails", "中通电子快递单", true, {{"甲", "", ""}, {"乙", "", ""}, {"丙", "Z3", "TSOK"}},
       [](ScriptedCouriers& c) { c.ztoOrders = {{"甲", "Z1;杭"}, {"乙", ";"}}; }, 2, true, -1,
       {}, {"ZTO_UpOrder 甲 ", "ZTO_UpOrder 乙 "}, {"中通电子|Z1|杭|TSOK", "|||", "|Z3||TSOK"}, {"甲", "丙"}},
      {"ZTO batch stopped at the second order", "中通电子快递单", true, {{"甲", "", ""}, {"乙", "", ""}},
       [](ScriptedCouriers& c) { c.ztoOrders = {{"甲", "Z1;杭"}, {"乙", "Z2;温"}}; }, 2, true, 2,
       {}, {"ZTO_UpOrder 甲 ", "ZTO_UpOrder 乙 "}, {"中通电子|Z1|杭|TSOK", "中通电子|Z2|温|TSOK"}, {}},
      {"ZTO batch with no accepted order", "中通电子快递单", true, {{"甲", "", ""}}, nullptr, 2, true, -1,
       {"错误：无同步成功的订单进行打印"}, {"ZTO_UpOrder 甲 "}, {"|||"}, {}},
      {"batch cancelled", "中通电子快递单", true, {{"甲", "", ""}}, nullptr, 2, false, -1, {}, {}, {"|||"}, {}},
  };
  return cases;
}

// The parameter is an index into Cases().
class ElectronicBranchCase : public ElectronicBranchTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(ElectronicBranchCase, UploadsStoresAndPrintsOnlyWhatTheServiceAccepted) {
  const Case& c = Cases()[GetParam()];
  SCOPED_TRACE(c.label);
  {
    std::vector<int32_t> bhs;
    // Orders go in before OpenList so the list's table holds them.
    for (const auto& o : c.orders) bhs.push_back(AddOrder(o));
    OpenList();
    // The script fills the tables after the list is open and before the road runs.
    if (c.script) c.script(couriers);
    ExpectAccountWindow(c.tag, c.ok);
    for (const auto& m : c.messages) prompts.ExpectMessage(m);
    progress.StopAt(c.stopAt);
    if (c.batch) {
      // Every order is added ticked, so "SEL=True" takes all of them, ordered by BH.
      EXPECT_TRUE(road->LoadMyReportALLDB(c.templateName, "SEL=True", "BH"));
    } else {
      // The single-order road prints the list's current row, so the first order is made current.
      ASSERT_TRUE(list.rows->Locate("BH", Variant(bhs[0]), 0));
      EXPECT_TRUE(road->LoadMyReportDB(c.templateName, *list.rows));
    }
    EXPECT_EQ(couriers.calls, c.calls);
    std::vector<std::string> stored;
    for (int32_t bh : bhs) stored.push_back(Stored(bh));
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(PrintedNames(c.orders), c.printed);
    // Whatever the outcome, the account window is gone, the number flag is clear and no order
    // stays busy.
    EXPECT_EQ(windows.DZMDPrintForm, nullptr);
    EXPECT_FALSE(program.InputKDDHOK);
    EXPECT_FALSE(dm->OrderBusy());
    // A run that showed progress and was not stopped must end by hiding it; stopped runs skip the
    // check.
    if (!progress.Events().empty() && c.stopAt < 0) {
      EXPECT_EQ(progress.Events().back().kind, RecordingProgress::Kind::Hide);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ElectronicBranchCase, ::testing::Range<size_t>(0, Cases().size()));

TEST_F(ElectronicBranchTest, AClientThatRaisesLeavesNothingOpen) {
  AddOrder({"甲", "", ""});
  AddOrder({"乙", "", ""});
  OpenList();
  // Two numbers are issued, so the raise comes at the first upload.
  couriers.stoNumbers = {"S1,S2"};
  couriers.throwOn = "STO_vip0007";
  ExpectAccountWindow(0, true);
  program.InputKDDHOK = true;
  // A collection request arriving meanwhile waits while an order is busy.
  bool busyDuringUpload = true;
  // The flag stays true only if an order was busy at every courier call, STO_vip0009 included.
  couriers.onCall = [&] { busyDuringUpload = busyDuringUpload && dm->OrderBusy(); };
  // The client's exception leaves the road, yet the checks below expect the window closed, busy
  // cleared, progress hidden and nothing printed.
  EXPECT_THROW(road->LoadMyReportALLDB("申通电子快递单", "SEL=True", "BH"), std::runtime_error);
  EXPECT_TRUE(busyDuringUpload);
  EXPECT_EQ(windows.DZMDPrintForm, nullptr);
  EXPECT_FALSE(dm->OrderBusy());
  ASSERT_FALSE(progress.Events().empty());
  EXPECT_EQ(progress.Events().back().kind, RecordingProgress::Kind::Hide);
  EXPECT_TRUE(printer.jobs.empty());
}

TEST(ElectronicWaybillNumbers, OnlyNumbersTheOrderCanHoldAndPrintCount) {
  // A usable number is non-empty, at most 32 characters and free of tabs and line breaks; 33
  // characters fail, which is why the case with 33 sevens counts as no number.
  EXPECT_TRUE(UsableWaybillNumber("268123456789"));
  EXPECT_TRUE(UsableWaybillNumber(std::string(32, '9')));
  EXPECT_FALSE(UsableWaybillNumber(std::string(33, '9')));
  EXPECT_FALSE(UsableWaybillNumber(""));
  EXPECT_FALSE(UsableWaybillNumber("12\t34"));
  EXPECT_FALSE(UsableWaybillNumber("12\r\n"));
  EXPECT_EQ(CourierPage("申通电子"), 0);
  EXPECT_EQ(CourierPage("圆通电子"), 1);
  EXPECT_EQ(CourierPage("中通电子"), 2);
  // The courier naming no service maps to page 0, the STO page, as the unnamed-courier case
  // expects.
  EXPECT_EQ(CourierPage("电子面单"), 0);
}

}  // namespace
}  // namespace quillo::printtest
