// Pick checking: the compared part of a code, scans moving lines and
// marking fhd and fhm, manual moves both ways, lines of orders gone from
// the list, and the line grid's manual marks.
#include <gtest/gtest.h>

#include "SearFixture.h"
#include "core/orderlist/ScanSPCode.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/NoticePorts.h"
#include "platform/ports/ProgressPort.h"

namespace quillo {
namespace {

using datamtest::Row;

TEST(SubCode, ComparedPartOfTheCode) {
  struct Case {
    const char* code;
    const char* start;
    const char* end;
    const char* part;
  } cases[] = {
      {"ABCDEFGHIJ", "0", "0", "ABCDEFGHIJ"},  // both 0: the whole code
      {"ABCDEFGHIJ", "3", "8", "CDEFGH"},
      {"ABCDEFGHIJ", "8", "3", ""},            // end before start
      {"ABC", "2", "9", "BC"},                 // shorter at the end of the code
      {"ABC", "5", "9", ""},                   // past the end
      {"ABC", "1", "2", "AB"},                 // an empty start is saved as 1
      {"ABC", "", "2", "AB"},                  // no number counts as 1
      {"ABC", "0", "2", "AB"},                 // 0 with another end: from the first
      {"ABC", "00", "0", ""},                  // only exactly "0" twice means the whole code
  };
  for (const Case& c : cases) EXPECT_EQ(SubCode(c.code, c.start, c.end), c.part) << c.code << " " << c.start << "-" << c.end;
}

class PickCheck : public datamtest::SearTest {
 protected:
  void SetUp() override {
    SearTest::SetUp();
    main.ScanSPCodeCB.SetChecked(true);
  }
  int32_t Line(int32_t bh, int xh, const std::string& code, double sl = 1) {
    return Add("fhd", {{"BH", bh}, {"XH", xh}, {"HWName", "g" + code}, {"SPBM", code}, {"SL", sl}, {"MXHave", false}});
  }
  int32_t Order(const std::string& name) {
    return AddOrder({{"SName", name}, {"YDY", false}, {"YFH", false}, {"ALLMXHave", false}});
  }
  std::string Picked(int32_t bh) { return Join(Rows("fhd", "BH=" + std::to_string(bh), {"MXHave"}, "XH_index")); }
  static std::string Codes(TMemoryDataSet& list) {
    std::vector<std::string> codes;
    for (list.First(); !list.Eof(); list.Next()) codes.push_back(list.FieldByName("SPBM").AsString());
    return Join(codes);
  }
  void Scan(TScanSPCodeFormState& f, const std::string& code) {
    f.SKDDHEdit.SetText(code);
    f.Scan();
    EXPECT_EQ(f.SKDDHEdit.Text(), "");
  }
  template <class Work>
  void InWindow(TSearFormState& s, Work work) {
    dialogs.Expect("TScanSPCodeForm", {[work](TFormState& f) { work(dynamic_cast<TScanSPCodeFormState&>(f)); }});
    s.ScanSPCodeItemClick();
  }
  RecordingNotices notices;
  ScopedPort<NoticePort> noticePort{notices};
  RecordingProgress progress;
  ScopedPort<ProgressPort> progressPort{progress};
};

TEST_F(PickCheck, ScansMoveLinesAndTheLastLineMarksTheOrder) {
  const int32_t o1 = Order("o1");
  const int32_t o2 = Order("o2");
  const int32_t o3 = Order("o3");
  Line(o1, 1, "X-100");
  Line(o1, 2, "Y-200", 3);
  Line(o2, 1, "X-100");
  Line(o3, 1, "Z'%_1");
  TSearFormState& s = OpenAndShow();
  s.CkyBtnClick();
  prompts.ExpectMessage("未找到相匹配的商品编码").ExpectMessage("未找到相匹配的商品编码").ExpectMessage("未找到相匹配的商品编码");
  InWindow(s, [&](TScanSPCodeFormState& f) {
    EXPECT_EQ(Codes(f.SPCodeNQ), "X-100,Y-200,X-100,Z'%_1");
    Scan(f, "X-1");  // without CB1 only the first matching line moves
    EXPECT_EQ(Codes(f.SPCodeYQ), "X-100");
    EXPECT_EQ(f.XXLab.Caption(), "匹配商品编码:X-100(gX-100)--数量:1");
    // The footers follow the moved line: what is left and what is picked.
    EXPECT_EQ(f.NGrid.FooterSum("SL"), 5);
    EXPECT_EQ(f.NGrid.Layout().Columns[0].Footer.Value, 3);
    EXPECT_EQ(f.YGrid.FooterSum("SL"), 1);
    Scan(f, "x-1");  // the case counts, as in the in-memory LIKE
    Scan(f, "X_1");  // the scan is a literal piece of the code: "_" and "%" are no wildcards
    EXPECT_EQ(Codes(f.SPCodeNQ), "Y-200,X-100,Z'%_1");
    Scan(f, "'%_");  // a quote does not break the search
    f.CB1.SetChecked(true);
    Scan(f, "-");    // with CB1 every matching line moves
    EXPECT_EQ(Codes(f.SPCodeNQ), "");
    EXPECT_EQ(Codes(f.SPCodeYQ), "X-100,Z'%_1,Y-200,X-100");
    Scan(f, "-");
    // A picked line moved back clears its order's mark.
    f.SPCodeYQ.Locate("SPBM", Variant("Z'%_1"), 0);
    f.DelYBtnClick();
    EXPECT_EQ(Codes(f.SPCodeNQ), "Z'%_1");
  });
  EXPECT_EQ(notices.sounds, (std::vector<std::string>{"OKWAV", "NOWAV", "NOWAV", "OKWAV", "OKWAV", "NOWAV"}));
  EXPECT_EQ(Picked(o1), "True,True");
  EXPECT_EQ(Picked(o2), "True");
  EXPECT_EQ(Picked(o3), "False");
  EXPECT_EQ(Head(o1, {"ALLMXHave"}), "True");
  EXPECT_EQ(Head(o3, {"ALLMXHave"}), "False");
  ASSERT_FALSE(progress.Events().empty());
  EXPECT_EQ(progress.Events()[0].title, "正在加载订单数据");
  EXPECT_EQ(progress.Events()[0].value, 3);
  EXPECT_FALSE(s.ScanSPMQ.Active());
  EXPECT_FALSE(s.ScanSPDQ.Active());
  // The tab of picked orders lists the fully picked, unprinted, unshipped ones.
  s.ZTTab.ChooseTab(7);
  EXPECT_EQ(Listed(), Join({std::to_string(o1), std::to_string(o2)}));
}

TEST_F(PickCheck, ALineOfAnOrderGoneFromTheListStillMoves) {
  const int32_t o1 = Order("o1");
  Line(o1, 1, "K1");
  TSearFormState& s = OpenAndShow();
  s.CkyBtnClick();
  InWindow(s, [&](TScanSPCodeFormState& f) {
    s.ScanSPMQ.SetFilter("SEL AND BH<>" + std::to_string(o1));
    f.AddYBtnClick();
    EXPECT_EQ(Codes(f.SPCodeYQ), "K1");
    EXPECT_EQ(f.XXLab.Caption(), "商品编码:K1(gK1)--数量:1");
    f.DelYBtnClick();
    EXPECT_EQ(Codes(f.SPCodeNQ), "K1");
    f.DelYBtnClick();  // nothing picked: nothing happens
  });
  EXPECT_EQ(Picked(o1), "False");
}

TEST_F(PickCheck, RangeIsSavedAndEditedOnlyAfterSet) {
  Order("o1");
  TSearFormState& s = OpenAndShow();
  {
    TScanSPCodeFormState f(s);
    EXPECT_EQ(f.SEdit.Text(), "0");
    EXPECT_FALSE(f.SEdit.Enabled());
    f.Click("SetScanGZBtn");
    EXPECT_EQ(f.SetScanGZBtn.Caption(), "保存");
    EXPECT_TRUE(f.EEdit.Enabled());
    f.SEdit.SetText("");
    f.EEdit.SetText("4");
    f.SKDDHEditEnter();  // entering the code edit saves
    EXPECT_EQ(f.SetScanGZBtn.Caption(), "设置");
    EXPECT_FALSE(f.EEdit.Enabled());
    EXPECT_EQ(f.GetSubCode("ABCDEF"), "ABCD");
  }
  TScanSPCodeFormState again(s);
  EXPECT_EQ(again.SEdit.Text(), "1");
  EXPECT_EQ(again.EEdit.Text(), "4");
  EXPECT_TRUE(TScanSPCodeFormState::RangeEditKeyPress(U'7'));
  EXPECT_TRUE(TScanSPCodeFormState::RangeEditKeyPress(U'\b'));
  EXPECT_FALSE(TScanSPCodeFormState::RangeEditKeyPress(U'-'));
}

TEST_F(PickCheck, NothingTickedOpensNoWindow) {
  Order("o1");
  TSearFormState& s = OpenAndShow();
  prompts.ExpectMessage("请选择需要录入的订单");
  s.ScanSPCodeItemClick();
}

// The line grid's marks: the last picked line marks the order, one unpicked
// clears it; without a line (or an order) nothing is written.
TEST_F(PickCheck, ManualMarksOfTheLineGrid) {
  const int32_t o1 = Order("o1");
  Line(o1, 1, "A");
  Line(o1, 2, "B");
  const int32_t bare = Order("o2");
  TSearFormState& s = OpenAndShow();
  struct Step {
    int32_t order;
    int line;  // 1-based row of the line grid; 0: none
    const char* item;
    const char* lines;
    const char* allPicked;
  } steps[] = {
      {o1, 1, "N21", "True,False", "False"}, {o1, 2, "N21", "True,True", "True"},
      {o1, 1, "N22", "False,True", "False"}, {bare, 0, "N21", "", "False"},
      {bare, 0, "N22", "", "False"},
  };
  for (const Step& st : steps) {
    s.FHMQ.Locate("BH", Variant(st.order), 0);
    if (st.line) s.FHDQ.Locate("XH", Variant(st.line), 0);
    s.MenuItem(st.item).Click();
    EXPECT_EQ(Picked(st.order), st.lines) << st.item;
    EXPECT_EQ(Head(st.order, {"ALLMXHave"}), st.allPicked) << st.item;
  }
  EXPECT_EQ(Rows("fhd", "", {"ID"}).size(), 2u);
  s.FHMQ.SetFilter("BH<0");  // an empty list
  s.MenuItem("N21").Click();
  s.MenuItem("N22").Click();
  EXPECT_EQ(OrderCount(), 2u);
}

}  // namespace
}  // namespace quillo
