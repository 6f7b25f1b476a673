// The item statistics window over the order list: the groupings of the
// edge cases, decimal quantities, an empty list, sorting by a title, the
// print buttons' road, and a randomized check against the walk of the
// list's two cursors (orders, then each one's master-linked lines).
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "SearFixture.h"
#include "core/orderlist/HBTJ.h"
#include "dbengine/dataset/MemoryDataSet.h"
#include "platform/files/IniFiles.h"
#include "platform/text/NumberText.h"

namespace quillo {
namespace {

using datamtest::Row;

// One order line as a test enters it: item name, code, attribute, quantity SL and amount JE.
struct Line {
  std::string name, code, attribute;
  double sl, je;
};

// Enters orders through SearTest's AddOrder, builds the statistics window over the shown order
// list, and holds it in form so TearDown can destroy it first.
class HBTJ : public datamtest::SearTest {
 protected:
  // An order collected today with its lines.
  int32_t Order(const std::vector<Line>& lines) {
    // Each order takes its BH from AddOrder, and its lines are numbered XH from 1 in the order
    // given.
    const int32_t bh = AddOrder({{"SName", "收件人"}});
    int xh = 0;
    for (const Line& l : lines)
      Add("fhd", {{"BH", bh}, {"XH", ++xh}, {"HWName", l.name}, {"SPBM", l.code}, {"SPATT", l.attribute},
                  {"SL", l.sl}, {"JE", l.je}});
    return bh;
  }
  THBTJFormState& Window() {
    // The list is opened and shown before the window is built over dm and sear; a second call
    // replaces and destroys the previous window.
    OpenAndShow();
    form = std::make_unique<THBTJFormState>(*dm, *sear);
    form->FormShow();
    return *form;
  }
  void TearDown() override {
    // The window goes before the base teardown releases the list and data module it refers to.
    form.reset();
    SearTest::TearDown();
  }
  // HBSPQ's rows as shown: "name|code|attribute|SL|JE".
  static std::vector<std::string> Result(TMemoryDataSet& q) {
    std::vector<std::string> rows;
    for (q.First(); !q.Eof(); q.Next())
      rows.push_back(q.FieldByName("HWName").AsString() + "|" + q.FieldByName("SPBM").AsString() + "|" +
                     q.FieldByName("SPATT").AsString() + "|" + q.FieldByName("SL").AsString() + "|" +
                     q.FieldByName("JE").AsString());
    return rows;
  }
  std::unique_ptr<THBTJFormState> form;
};

TEST_F(HBTJ, GroupingsOfTheEdgeCases) {
  // Each case picks grouping by code (RB2) or by name (RB1), sets the attribute box and clicks one
  // button; e.g. the first case merges 1 red and 2 blue shirts of one name into one row, SL 1+2=3
  // and JE 10+20=30, with no attribute.
  struct Case {
    const char* what;
    std::vector<std::vector<Line>> orders;
    bool byCode, attributes;
    const char* button;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"one name, red and blue, merged", {{{"衬衫", "C1", "红", 1, 10}}, {{"衬衫", "C1", "蓝", 2, 20}}}, false, false,
       "HBSPTJBtn", {"衬衫|C1||3|30"}},
      {"one name, split by attribute and sorted", {{{"衬衫", "C1", "红", 1, 10}}, {{"衬衫", "C1", "蓝", 2, 20}},
       {{"裤子", "P1", "黑", 1, 5}}}, false, true, "HBSPTJBtn", {"衬衫|C1|红|1|10", "衬衫|C1|蓝|2|20", "裤子|P1|黑|1|5"}},
      {"by code keeps the first name and the order first seen", {{{"B名", "X2", "", 1, 1}, {"A名", "X1", "", 1, 1}},
       {{"另名", "X2", "", 2, 2}}}, true, false, "HBSPTJBtn", {"B名|X2||3|3", "A名|X1||1|1"}},
      {"codes with their attributes", {{{"T", "K1", "A", 2, 0}, {"T", "K1", "B", 1, 0}}, {{"T", "K1", "A", 1, 0}}},
       false, false, "CustomTJBtn", {"|K1|A*3 B*1 ||"}},
      {"decimal quantities", {{{"T", "K1", "A", 1.5, 0}}, {{"T", "K1", "A", 1, 0}}}, false, false, "CustomTJBtn",
       {"|K1|A*2.5||"}},
      {"name and quantity", {{{"杯", "", "", 1, 3}}, {{"杯", "", "", 2, 6}}, {{"杯", "", "", 1, 3}}}, false, false,
       "CustomTJ1Btn", {"杯||2|1|", "杯||1|2|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window and list are dropped and both tables emptied, so Window() rebuilds them over this
    // case's orders alone.
    form.reset();
    sear.reset();
    for (auto t = Table("fhm"); !t->IsEmpty();) t->Delete();
    for (auto t = Table("fhd"); !t->IsEmpty();) t->Delete();
    // XQ is set before the window exists; with it the third button is shown, as the next test
    // checks.
    TIniFile(Path("QuilloSet.ini")).WriteBool("DATAIN", "XQ", true);
    for (const auto& lines : c.orders) Order(lines);
    THBTJFormState& w = Window();
    w.RB2.SetChecked(c.byCode);
    w.RB1.SetChecked(!c.byCode);
    w.CB1.SetChecked(c.attributes);
    ASSERT_TRUE(w.Click(c.button));
    EXPECT_EQ(Result(w.HBSPQ), c.rows);
  }
}

TEST_F(HBTJ, DecimalQuantitiesCountAsTheirTextAndAnEmptyListGivesZeroFooters) {
  // An empty list first gives no rows and zero footers; then quantities 1.5, 1.5 and 0.5 of one
  // item group by quantity into one 0.5 line and two 1.5 lines, and merged give SL 3.5 and JE
  // 3+3+1=7.
  TIniFile(Path("QuilloSet.ini")).WriteBool("DATAIN", "XQ", true);
  {
    THBTJFormState& w = Window();
    EXPECT_TRUE(w.CustomTJ1Btn.Visible());
    w.HBSPTJBtnClick();
    EXPECT_TRUE(Result(w.HBSPQ).empty());
    EXPECT_EQ(w.DBGridEh1.FooterSum("JE"), 0);
    EXPECT_EQ(w.DBGridEh1.FooterParams(0).Text, "0");
  }
  // The window is dropped before the orders are added, so the next Window() builds over them.
  form.reset();
  Order({{"杯", "", "", 1.5, 3}, {"杯", "", "", 1.5, 3}});
  Order({{"杯", "", "", 0.5, 1}});
  THBTJFormState& w = Window();
  w.CustomTJ1BtnClick();
  EXPECT_EQ(Result(w.HBSPQ), (std::vector<std::string>{"杯||1|0.5|", "杯||2|1.5|"}));
  w.HBSPTJBtnClick();
  EXPECT_EQ(Result(w.HBSPQ), std::vector<std::string>{"杯|||3.5|7"});
  EXPECT_EQ(w.DBGridEh1.FooterSum("JE"), 7);
  EXPECT_EQ(w.DBGridEh1.FooterParams(0).Text, "1");
}

TEST_F(HBTJ, TheListEndsOnItsLastOrderATitleClickSortsAndTheSettingHidesTheThirdButton) {
  // Without the XQ setting the third button is hidden, the window is registered in
  // windows.HBTJForm until destroyed, statistics leave the list on its last order, and the HWName
  // title sorts the rows.
  Order({{"乙", "", "", 1, 1}});
  const int32_t last = Order({{"甲", "", "", 1, 1}});
  THBTJFormState& w = Window();
  EXPECT_FALSE(w.CustomTJ1Btn.Visible());
  EXPECT_EQ(windows.HBTJForm, &w);
  w.HBSPTJBtnClick();
  EXPECT_EQ(sear->FHMQ.FieldByName("BH").AsInteger(), last);
  EXPECT_EQ(Result(w.HBSPQ), (std::vector<std::string>{"乙|||1|1", "甲|||1|1"}));
  w.DBGridEh1.OnTitleClick("HWName");
  EXPECT_EQ(Result(w.HBSPQ), (std::vector<std::string>{"甲|||1|1", "乙|||1|1"}));
  form.reset();
  EXPECT_EQ(windows.HBTJForm, nullptr);
}

// The window's walk as the list's cursors give it, grouping through a
// dataset located by key: the literal form of 统计数据.
std::vector<std::string> CursorWalk(TSearFormState& list, bool byCode, bool attributes) {
  TMemoryDataSet q;
  q.FieldDefs().Add("HWName", ftString, 200);
  q.FieldDefs().Add("SPBM", ftString, 100);
  q.FieldDefs().Add("SPATT", ftString, 500);
  q.FieldDefs().Add("SL", ftFloat);
  q.FieldDefs().Add("JE", ftFloat);
  q.CreateDataSet();
  // The key is the code or the name, joined by the attribute when attributes count, so one code in
  // red and blue gives two rows.
  const std::string first = byCode ? "SPBM" : "HWName";
  for (list.FHMQ.First(); !list.FHMQ.Eof(); list.FHMQ.Next()) {
    for (list.FHDQ.First(); !list.FHDQ.Eof(); list.FHDQ.Next()) {
      TKelpTable& d = list.FHDQ;
      bool found;
      if (attributes)
        found = q.Locate(first + ";SPATT",
                         VarArrayOf({d.FieldByName(first).AsString(), d.FieldByName("SPATT").AsString()}), 0);
      else
        found = q.Locate(first, Variant(d.FieldByName(first).AsString()), 0);
      // A found row gets the line's SL and JE added; a new row copies name and code from the first
      // line seen, which is why by-code grouping keeps the first name met.
      if (found) {
        q.Edit();
      } else {
        q.Append();
        q.FieldByName("HWName").SetAsString(d.FieldByName("HWName").AsString());
        q.FieldByName("SPBM").SetAsString(d.FieldByName("SPBM").AsString());
        if (attributes) q.FieldByName("SPATT").SetAsString(d.FieldByName("SPATT").AsString());
      }
      q.FieldByName("SL").SetAsFloat(q.FieldByName("SL").AsFloat() + d.FieldByName("SL").AsFloat());
      q.FieldByName("JE").SetAsFloat(q.FieldByName("JE").AsFloat() + d.FieldByName("JE").AsFloat());
      q.Post();
    }
  }
  // Only attribute grouping is re-sorted by its key; otherwise rows stay in the order first seen.
  if (attributes) q.SetIndexFieldNames(first + ";SPATT");
  std::vector<std::string> rows;
  for (q.First(); !q.Eof(); q.Next())
    rows.push_back(q.FieldByName("HWName").AsString() + "|" + q.FieldByName("SPBM").AsString() + "|" +
                   q.FieldByName("SPATT").AsString() + "|" + q.FieldByName("SL").AsString() + "|" +
                   q.FieldByName("JE").AsString());
  return rows;
}

TEST_F(HBTJ, RandomizedAgainstTheWalkOfTheListsCursors) {
  // A fixed seed makes failures repeat; orders get zero to three lines, quantities 0 to 1.5 in
  // halves and amounts 0 to 24.75 in quarters, drawn from names and codes that differ only in
  // case, plus an empty code.
  std::mt19937 random(50);
  const std::vector<std::string> names{"甲", "乙", "丙", "a", "A"}, codes{"K1", "K2", "k1", ""}, atts{"红", "蓝", ""};
  for (int order = 0; order < 60; ++order) {
    std::vector<Line> lines;
    for (int n = random() % 4; n > 0; --n)
      lines.push_back({names[random() % names.size()], codes[random() % codes.size()], atts[random() % atts.size()],
                       double(random() % 4) / 2, double(random() % 100) / 4});
    Order(lines);
  }
  // Orders of another day are not listed.
  AddOrder({{"SName", "旧"}, {"SJJDate", Variant::FromDateTime(Today() - 30)}});
  THBTJFormState& w = Window();
  sear->DBGridEh1TitleClick("SName");  // any list order
  // All four grouping and attribute combinations run on the one window, each compared with
  // CursorWalk over the same list cursors.
  for (bool byCode : {false, true})
    for (bool attributes : {false, true}) {
      SCOPED_TRACE(std::string(byCode ? "code" : "name") + (attributes ? " + attribute" : ""));
      w.RB2.SetChecked(byCode);
      w.RB1.SetChecked(!byCode);
      w.CB1.SetChecked(attributes);
      w.HBSPTJBtnClick();
      const std::vector<std::string> ours = Result(w.HBSPQ);
      EXPECT_EQ(ours, CursorWalk(*sear, byCode, attributes));
    }
}

}  // namespace
}  // namespace quillo
