// The batch, scan and pick windows together over the real data module on a
// program folder: three ticked orders numbered from an EMS range, the
// numbers entered against them and scanned back, their lines picked; what
// fhm and fhd hold afterwards.
#include <gtest/gtest.h>

#include "SearFixture.h"
#include "core/orderlist/Scan.h"
#include "core/orderlist/ScanSPCode.h"
#include "core/orderlist/ScanYDH.h"
#include "core/orderlist/SetPLDH.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/NoticePorts.h"

namespace quillo {
namespace {

using ScanRoundTrip = datamtest::SearTest;

template <class Form>
ScriptedDialogs::Action On(std::function<void(Form&)> work) {
  return [work](TFormState& f) { work(dynamic_cast<Form&>(f)); };
}

TEST_F(ScanRoundTrip, NumberEnterScanAndPick) {
  RecordingNotices notices;
  ScopedPort<NoticePort> noticePort{notices};
  main.ScanSPCodeCB.SetChecked(true);
  std::vector<int32_t> bhs;
  for (int i = 0; i < 3; ++i) {
    bhs.push_back(AddOrder({{"SName", "买家" + std::to_string(i)}, {"YDY", true}, {"YFH", false}}));
    for (int xh = 1; xh <= 2; ++xh)
      Add("fhd", {{"BH", bhs.back()}, {"XH", xh}, {"HWName", "商品"}, {"SL", 1},
                  {"SPBM", "SKU" + std::to_string(i) + std::to_string(xh)}, {"MXHave", false}});
  }
  auto t = Table("kdgs", "KDGSName='EMS'");
  t->Edit();
  t->FieldByName("KDGSHead").SetAsString("EA");
  t->FieldByName("KDGSFoot").SetAsString("CN");
  t->Post();
  TIniFile(Path(kRangeFile)).WriteString("EMS", "START", "473124829");
  TSearFormState& s = OpenAndShow();
  s.CkyBtnClick();

  // Numbered from the range.
  prompts.ExpectMessage("批量设置运单号成功");
  dialogs.Expect("TSetPLDHForm", {On<TSetPLDHFormState>([](TSetPLDHFormState& f) {
    f.KDGSBox.SetItemIndex(f.KDGSBox.IndexOf("EMS"));
    f.Click("KDGSBox");
    f.Click("SetBtn");
  })});
  s.MenuItem("N26").Click();
  const std::vector<std::string> numbers{"EA473124829CN", "EA473124832CN", "EA473124846CN"};
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Head(bhs[i], {"SKDD", "SKDDH"}), "EMS|" + numbers[i]);

  // Entered against the printed forms with the scanner (the same numbers).
  dialogs.Expect("TScanForm", {On<TScanFormState>([&](TScanFormState& f) {
    f.RB2.SetChecked(true);
    for (const std::string& n : numbers) {
      EXPECT_EQ(f.SKDDHEdit.Text(), n);
      f.SKDDHEdit.SetText(n);
      f.SKDDHEditEnter();
    }
  })});
  s.ScanPop[0].Click();

  // Scanned back on the parcels: the three ticked again, then shipped.
  dialogs.Expect("TScanYDHForm", {On<TScanYDHFormState>([&](TScanYDHFormState& f) {
    for (const std::string& n : numbers) {
      f.SKDDHEdit.SetText(n);
      f.SKDDHEditEnter();
    }
    f.Click("SpeedButton2");
  })});
  prompts.ExpectMessage("是否将扫描选中的订单进行批量设置成已发货?", IDOK).ExpectMessage("批量设置成功");
  s.ScanPop[2].Click();
  EXPECT_EQ(Ticked(), Join({std::to_string(bhs[0]), std::to_string(bhs[1]), std::to_string(bhs[2])}));

  // Their lines picked by product code.
  dialogs.Expect("TScanSPCodeForm", {On<TScanSPCodeFormState>([](TScanSPCodeFormState& f) {
    EXPECT_EQ(f.SPCodeNQ.RecordCount(), 6);
    for (const char* code : {"SKU01", "SKU02", "SKU11", "SKU12", "SKU21", "SKU22"}) {
      f.SKDDHEdit.SetText(code);
      f.Scan();
    }
    EXPECT_EQ(f.SPCodeYQ.RecordCount(), 6);
  })});
  s.ScanPop[1].Click();

  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(Head(bhs[i], {"SKDDH", "YFH", "ALLMXHave", "SEL"}), numbers[i] + "|True|True|True");
    EXPECT_EQ(Join(Rows("fhd", "BH=" + std::to_string(bhs[i]), {"MXHave"}, "XH_index")), "True,True");
  }
  EXPECT_EQ(notices.sounds, std::vector<std::string>(9, "OKWAV"));
}

}  // namespace
}  // namespace quillo
