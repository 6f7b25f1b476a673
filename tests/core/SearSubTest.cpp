// The detail search: its clauses, and the order list finding the orders that
// hold matching lines among the ones its controls select.
#include <gtest/gtest.h>

#include "SearFixture.h"
#include "core/orderlist/OrderNumberList.h"
#include "core/orderlist/SearSub.h"
#include "core/orderlist/SearSubFilter.h"
#include "platform/ports/ProgressPort.h"

namespace quillo {
namespace {

// Each text becomes a LIKE with % on both sides and a backslash escape, single quotes doubled and
// spaces kept; the clauses follow in code, name, attribute, quantity order. A quantity needs a
// comparator and a plain signed decimal: a leading + is dropped, while a bare sign, two points, an
// exponent or added words give no clause.
TEST(SearSubFilter, ClausesAsTypedEscapedAndAQuantityOnlyWhenItIsANumber) {
  struct Case {
    TSearSubValues values;
    const char* clauses;
  };
  const Case cases[] = {
      {{}, ""},
      {{"A1"}, " AND SPBM LIKE '%A1%' ESCAPE '\\'"},
      {{"", "毛衣"}, " AND HWName LIKE '%毛衣%' ESCAPE '\\'"},
      {{"", "", "红色"}, " AND SPATT LIKE '%红色%' ESCAPE '\\'"},
      {{" a'b "}, " AND SPBM LIKE '% a''b %' ESCAPE '\\'"},
      {{"", "", "", "大于", "3"}, " AND SL>3"},
      {{"", "", "", "等于", "2"}, " AND SL=2"},
      {{"", "", "", "小于", "+2.5"}, " AND SL<2.5"},
      {{"", "", "", "不等于", "-1"}, " AND SL<>-1"},
      {{"", "", "", "大于", ""}, ""},
      {{"", "", "", "", "2"}, ""},
      {{"", "", "", "等于", "-"}, ""},
      {{"", "", "", "等于", "1.2.3"}, ""},
      {{"", "", "", "等于", "+-"}, ""},
      {{"", "", "", "等于", "1e5"}, ""},
      {{"", "", "", "等于", "2 OR 1=1"}, ""},
      {{"X", "Y", "Z", "等于", "2"}, " AND SPBM LIKE '%X%' ESCAPE '\\' AND HWName LIKE '%Y%' ESCAPE '\\' AND SPATT LIKE '%Z%' ESCAPE '\\' AND SL=2"},
  };
  // SLEdit, the quantity text, labels each failure.
  for (const Case& c : cases) EXPECT_EQ(DetailClauses(c.values), c.clauses) << c.values.SLEdit;
}

TEST(SearSubFilter, TheQuantityEditTakesDigitsSignsPointAndBackspaceOnly) {
  // E is refused, so an exponent cannot be typed even though digits, signs and the point are
  // taken.
  for (char key : std::string("0123456789+-.\b")) EXPECT_TRUE(TSearSubFormState::SLEditAccepts(key)) << key;
  for (char key : std::string("aE ,'")) EXPECT_FALSE(TSearSubFormState::SLEditAccepts(key)) << key;
}

TEST(OrderNumberList, FirstLineBHThenOrLinesEachEndedByCRLF) {
  TOrderNumberList list;
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Text(), "");
  for (int32_t bh : {7, 3, 12}) list.Add(bh);
  EXPECT_EQ(list.Count(), 3u);
  // The first entry is a bare BH=; each later one starts with OR, and every entry ends in CRLF.
  EXPECT_EQ(list.Text(), "BH=7\r\nOR BH=3\r\nOR BH=12\r\n");
}

class SearSub : public datamtest::SearTest {
 protected:
  // Adds one detail line to the given order with code, quantity and name, returning Add's result.
  int32_t Line(int32_t bh, const char* code, double quantity, const char* name = "商品") {
    return Add("fhd", {{"BH", bh}, {"SPBM", code}, {"HWName", name}, {"SL", quantity}});
  }
  // Scripts the detail search window: fills it, then presses the search button.
  void ExpectSearch(std::function<void(TSearSubFormState&)> fill) {
    // While the window is open windows.SearSubForm points to it. The order filter is read before
    // filling, and the result filter after the search button.
    dialogs.Expect("TSearSubForm", {[this, fill](TFormState& f) {
                     auto& form = dynamic_cast<TSearSubFormState&>(f);
                     EXPECT_EQ(windows.SearSubForm, &form);
                     seenOrderFilter = form.OrderFilter;
                     fill(form);
                     form.SearButtonClick();
                     seenResultFilter = form.ResultFilter;
                   }});
  }
  std::string seenOrderFilter, seenResultFilter;
  RecordingProgress progress;
  ScopedPort<ProgressPort> progressPort{progress};
};

TEST_F(SearSub, FindsEachOrderOnceAmongTheListsCandidates) {
  const int32_t three = AddOrder({{"SName", "三行"}});
  // three has three matching lines yet must come back once.
  for (int i = 0; i < 3; ++i) Line(three, "X1", 1);
  const int32_t two = AddOrder({{"SName", "两件"}});
  Line(two, "X1", 2);
  Line(two, "Y9", 1);
  const int32_t none = AddOrder({{"SName", "无关"}});
  Line(none, "Z", 5);
  // old matches too but is dated 30 days back and is not listed, so it is no candidate.
  const int32_t old = AddOrder({{"SName", "旧单"}, {"SJJDate", Variant::FromDateTime(Today() - 30)}});
  Line(old, "X1", 2);
  TSearFormState& list = OpenAndShow();
  const std::string all = Listed();
  // Ticks three; the detail search leaves nothing ticked afterwards.
  Tick({three});

  ExpectSearch([](TSearSubFormState& f) { f.SPBMEdit.SetText("X1"); });
  list.SearSubBtnClick();
  EXPECT_EQ(windows.SearSubForm, nullptr);
  EXPECT_EQ(Ticked(), "");
  // The candidates are the listed orders in list order, in TOrderNumberList's text form.
  EXPECT_EQ(seenOrderFilter, "BH=" + std::to_string(three) + "\r\nOR BH=" + std::to_string(two) + "\r\nOR BH=" +
                                 std::to_string(none) + "\r\n");
  // Each matching order appears once, two before three, joined with OR inside parentheses; none's
  // Z line does not match.
  EXPECT_EQ(seenResultFilter, "( BH=" + std::to_string(two) + " OR BH=" + std::to_string(three) + ")");
  EXPECT_EQ(Listed(), std::to_string(three) + "," + std::to_string(two));
  // Footer column 3 counts the two listed orders.
  EXPECT_EQ(list.DBGridEh1.FooterParams(3).Text, "合计:2 条");
  // The progress ran over the three candidates.
  ASSERT_FALSE(progress.Events().empty());
  EXPECT_EQ(progress.Events().front().title, "正在加载订单数据");
  // The progress maximum is the candidate count, and the position steps once per candidate before
  // the bar is hidden.
  EXPECT_EQ(progress.Events().front().value, 3);
  EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(progress.Events().back().kind, RecordingProgress::Kind::Hide);

  // F3 opens it too: quantity "等于" 2 among the listed candidates.
  list.WhereBtnClick();
  ExpectSearch([](TSearSubFormState& f) {
    f.CBox.SetText("等于");
    f.SLEdit.SetText("2");
  });
  list.FormKeyDown(kVKF3);
  // two has a line of quantity 2; three's lines are 1, and old is not listed.
  EXPECT_EQ(Listed(), std::to_string(two));
}

TEST_F(SearSub, NoDetailClauseKeepsTheListAndNoMatchingLineEmptiesIt) {
  const int32_t a = AddOrder({{"SName", "甲"}});
  Line(a, "X1", 1);
  const int32_t b = AddOrder({{"SName", "乙"}});
  Line(b, "X2", 1);
  TSearFormState& list = OpenAndShow();
  const std::string all = std::to_string(a) + "," + std::to_string(b);
  ASSERT_EQ(Listed(), all);

  // A comparator with no quantity gives no clause, so the result filter is empty and the list
  // stays.
  ExpectSearch([](TSearSubFormState& f) { f.CBox.SetText("大于"); });  // no quantity typed
  list.SearSubBtnClick();
  EXPECT_EQ(seenResultFilter, "");
  EXPECT_EQ(Listed(), all);

  ExpectSearch([](TSearSubFormState& f) { f.SPBMEdit.SetText("nothing'here"); });
  list.SearSubBtnClick();
  // No line matches, so the result filter is BH=0 and the list empties; the quote in the text is
  // escaped as in DetailClauses.
  EXPECT_EQ(seenResultFilter, "BH=0");
  EXPECT_EQ(Listed(), "");

  // Cancel keeps the list as it is.
  list.WhereBtnClick();
  dialogs.Expect("TSearSubForm", {ScriptedDialogs::Click("CloseBtn")});
  list.SearSubBtnClick();
  EXPECT_EQ(Listed(), all);
}

TEST_F(SearSub, AnEmptyCandidateSetShowsNoOrderDataAndNoWindow) {
  // The only order is 30 days old and outside the list.
  const int32_t old = AddOrder({{"SName", "旧单"}, {"SJJDate", Variant::FromDateTime(Today() - 30)}});
  Line(old, "X1", 1);
  TSearFormState& list = OpenAndShow();
  prompts.ExpectMessage("无订单数据");
  list.SearSubBtnClick();  // no window is expected: one shown fails the test
  EXPECT_TRUE(dialogs.History().empty());
  EXPECT_TRUE(progress.Events().empty());
}

}  // namespace
}  // namespace quillo
