// The order list's clause builder and date spans: the clauses of each control
// alone and together, and what they find in a small fhm.
#include <gtest/gtest.h>

#include "SearFixture.h"
#include "core/orderlist/SearFilter.h"
#include "core/orderlist/SearSpan.h"

namespace quillo {
namespace {

// A date at midnight, with no time part.
TDateTime Day(int y, int m, int d) { return EncodeDate(y, m, d); }

// The baseline values: collection date (OrderComBox 1) from 10 to 12 December, ending on the last
// second, with the shop box on "全部" so that it adds no clause.
TSearFilterValues Span() {
  TSearFilterValues v;
  v.OrderComBox = 1;
  v.SDate = Day(2026, 12, 10);
  v.EDate = Day(2026, 12, 12) + EncodeTime(23, 59, 59, 0);
  v.WEBUSERBox = "全部";
  return v;
}

// For the collection date the bounds are written as bare dates, so the 23:59:59 end is cut to
// '2026-12-12'.
constexpr const char* kDates = "(SJJDate>='2026-12-10' AND SJJDate<='2026-12-12')\r\n";

TEST(SearFilter, EachControlAloneGivesItsClauseAfterTheDates) {
  struct Case {
    void (*set)(TSearFilterValues&);
    const char* clause;  // after the date line; empty: none
  };
  // The cases show that the courier value is trimmed and "全部" or blanks give nothing, LIKE values
  // are wrapped in % with a backslash escape, a quote is doubled, and the order-id box also
  // matches DASOURCE and SZT exactly.
  const Case cases[] = {
      {[](TSearFilterValues&) {}, ""},
      {[](TSearFilterValues& v) { v.KDGSBox = " 中通 "; }, "AND SKDD = '中通'"},
      {[](TSearFilterValues& v) { v.KDGSBox = "全部"; }, ""},
      {[](TSearFilterValues& v) { v.KDGSBox = "  "; }, ""},
      {[](TSearFilterValues& v) { v.NameEdit = "张"; }, "AND (SName LIKE '%张%' ESCAPE '\\' OR SDW LIKE '%张%' ESCAPE '\\')"},
      {[](TSearFilterValues& v) { v.KDDHEdit = "123"; }, "AND SKDDH LIKE '%123%' ESCAPE '\\'"},
      {[](TSearFilterValues& v) { v.OrderIDEdit = "88"; },
       "AND (SOrderID LIKE '%88%' ESCAPE '\\' OR DASOURCE='88' OR SZT='88')"},
      {[](TSearFilterValues& v) { v.PhoneEdit = "139"; },
       "AND (SPhone LIKE '%139%' ESCAPE '\\' OR SMobile LIKE '%139%' ESCAPE '\\' OR SAddress LIKE '%139%' ESCAPE '\\')"},
      {[](TSearFilterValues& v) { v.KFEdit = "小王"; }, "AND KFNAME='小王'"},
      {[](TSearFilterValues& v) { v.BZColorEdit = "为空"; }, "AND (BZCOLOR = '')"},
      {[](TSearFilterValues& v) { v.BZColorEdit = "不为空"; }, "AND (BZCOLOR <> '')"},
      {[](TSearFilterValues& v) { v.BZColorEdit = "红"; }, "AND BZCOLOR LIKE '%红%' ESCAPE '\\'"},
      {[](TSearFilterValues& v) { v.BZColorEdit = "全部"; }, ""},
      {[](TSearFilterValues& v) { v.MemoEdit = "急"; }, "AND (SCust LIKE '%急%' ESCAPE '\\' OR SOrderMemo LIKE '%急%' ESCAPE '\\')"},
      {[](TSearFilterValues& v) { v.WEBUSERBox = "店一"; }, "AND (WEBUSER = '店一')"},
      {[](TSearFilterValues& v) { v.NameEdit = "O'Brien"; },
       "AND (SName LIKE '%O''Brien%' ESCAPE '\\' OR SDW LIKE '%O''Brien%' ESCAPE '\\')"},
  };
  for (const Case& c : cases) {
    TSearFilterValues v = Span();
    c.set(v);
    // Each clause sits on its own line after the date line, and every line ends in CRLF.
    const std::string expected = std::string(kDates) + (*c.clause ? std::string(c.clause) + "\r\n" : "");
    EXPECT_EQ(BuildSearFilter(v), expected) << c.clause;
  }
}

// Index 0 filters on SOrderDate and 2 on SFKDate, both with times; index 1 uses SJJDate without
// times.
TEST(SearFilter, TheThreeDateFormsAndEveryTab) {
  TSearFilterValues v = Span();
  v.OrderComBox = 0;
  EXPECT_EQ(BuildSearFilter(v),
            "(SOrderDate>='2026-12-10 00:00:00' AND SOrderDate<='2026-12-12 23:59:59')\r\n");
  v.OrderComBox = 2;
  EXPECT_EQ(BuildSearFilter(v), "(SFKDate>='2026-12-10 00:00:00' AND SFKDate<='2026-12-12 23:59:59')\r\n");
  // OrderDateFilter returns the bare date clause, without the parentheses and CRLF that
  // BuildSearFilter adds.
  EXPECT_EQ(OrderDateFilter(1, v.SDate, v.EDate), "SJJDate>='2026-12-10' AND SJJDate<='2026-12-12'");

  // Tab 0 adds no clause; every other tab adds one condition line on the YDY, YFH, STOPFH or
  // ALLMXHave flags.
  const char* tabs[] = {"",
                        "AND NOT YDY AND NOT YFH AND NOT STOPFH",
                        "AND YDY AND NOT STOPFH",
                        "AND NOT YFH AND NOT STOPFH",
                        "AND YFH AND NOT STOPFH",
                        "AND STOPFH",
                        "AND NOT STOPFH",
                        "AND ALLMXHave AND NOT YDY AND NOT YFH"};
  for (int tab = 0; tab < 8; ++tab) {
    TSearFilterValues t = Span();
    t.ZTTab = tab;
    EXPECT_EQ(BuildSearFilter(t), std::string(kDates) + (*tabs[tab] ? std::string(tabs[tab]) + "\r\n" : ""));
  }
}

// With every control set, the clauses come in a fixed order: courier, name, waybill, order id,
// phone, service name, colour, memo, shop, tab.
TEST(SearFilter, AllTogetherInOrderAndTheDetailSearchVariant) {
  TSearFilterValues v = Span();
  v.KDGSBox = "中通";
  v.NameEdit = "张";
  v.KDDHEdit = "1";
  v.OrderIDEdit = "8";
  v.PhoneEdit = "9";
  v.KFEdit = "k";
  v.BZColorEdit = "红";
  v.MemoEdit = "m";
  v.WEBUSERBox = "店";
  v.ZTTab = 5;
  const std::string all = BuildSearFilter(v);
  EXPECT_EQ(all, std::string(kDates) +
                     "AND SKDD = '中通'\r\n"
                     "AND (SName LIKE '%张%' ESCAPE '\\' OR SDW LIKE '%张%' ESCAPE '\\')\r\n"
                     "AND SKDDH LIKE '%1%' ESCAPE '\\'\r\n"
                     "AND (SOrderID LIKE '%8%' ESCAPE '\\' OR DASOURCE='8' OR SZT='8')\r\n"
                     "AND (SPhone LIKE '%9%' ESCAPE '\\' OR SMobile LIKE '%9%' ESCAPE '\\' OR SAddress LIKE '%9%' ESCAPE '\\')\r\n"
                     "AND KFNAME='k'\r\n"
                     "AND BZCOLOR LIKE '%红%' ESCAPE '\\'\r\n"
                     "AND (SCust LIKE '%m%' ESCAPE '\\' OR SOrderMemo LIKE '%m%' ESCAPE '\\')\r\n"
                     "AND (WEBUSER = '店')\r\n"
                     "AND STOPFH\r\n");
  // The detail-search variant widens the order-id clause with WEBUSER and drops the shop-box
  // clause.
  const std::string detail = BuildSearFilter(v, true);
  EXPECT_NE(detail.find("OR DASOURCE='8' OR WEBUSER='8')"), std::string::npos);
  EXPECT_EQ(detail.find("(WEBUSER = '店')"), std::string::npos);

  // The ticked filter appends SEL to the given filter; with an empty filter it is SEL alone.
  EXPECT_EQ(TickedOrderFilter(""), "SEL");
  EXPECT_EQ(TickedOrderFilter("YDY"), "YDY AND SEL");
}

// Spans by tag: 1 is today, 2 adds yesterday, 9 is three days (28 Feb–1 Mar 2024 takes in the
// 29th), 4 is seven days, 3 is Monday to Sunday, 6 starts a month back, 5 is this month, 8 starts
// a year back plus a day, and 7 is this year.
TEST(SearSpan, TheNineSpansOverFixedDays) {
  struct Case {
    int tag;
    TDateTime today, first, last;
  };
  const Case cases[] = {
      {1, Day(2026, 12, 12), Day(2026, 12, 12), Day(2026, 12, 12)},
      {2, Day(2026, 1, 1), Day(2025, 12, 31), Day(2026, 1, 1)},
      {9, Day(2024, 3, 1), Day(2024, 2, 28), Day(2024, 3, 1)},
      {4, Day(2026, 12, 12), Day(2026, 12, 6), Day(2026, 12, 12)},
      {3, Day(2026, 12, 13), Day(2026, 12, 7), Day(2026, 12, 13)},  // a Sunday
      {3, Day(2026, 12, 7), Day(2026, 12, 7), Day(2026, 12, 13)},   // a Monday
      {3, Day(2026, 1, 1), Day(2025, 12, 29), Day(2026, 1, 4)},
      {6, Day(2024, 3, 1), Day(2024, 2, 1), Day(2024, 3, 1)},
      {5, Day(2024, 2, 29), Day(2024, 2, 1), Day(2024, 2, 29)},
      {5, Day(2026, 12, 31), Day(2026, 12, 1), Day(2026, 12, 31)},
      {8, Day(2024, 2, 29), Day(2023, 3, 2), Day(2024, 2, 29)},
      {7, Day(2026, 1, 1), Day(2026, 1, 1), Day(2026, 12, 31)},
  };
  const TDateTime lastSecond = EncodeTime(23, 59, 59, 0);
  for (const Case& c : cases) {
    // The 0.6 adds a time of day (14:24) to today; every span still starts at midnight and ends at
    // 23:59:59.
    const TDateSpan span = GetCurSD(c.tag, c.today + 0.6);
    EXPECT_EQ(DateTimeToStr(span.SDate), DateTimeToStr(c.first)) << c.tag << " " << DateToStr(c.today);
    EXPECT_EQ(DateTimeToStr(span.EDate), DateTimeToStr(c.last + lastSecond)) << c.tag << " " << DateToStr(c.today);
  }
}

using SearFilterOnTable = datamtest::SearTest;

// Quoted values match exactly: the trimmed " O'Brien " finds O'Brien but not OBrien, and a lone
// quote finds nothing.
TEST_F(SearFilterOnTable, AQuoteInAValueFindsExactlyWhatItSays) {
  const int32_t obrien = AddOrder({{"SName", "O'Brien"}, {"SDW", "x"}});
  AddOrder({{"SName", "OBrien"}, {"SDW", "y"}});
  const int32_t quoted = AddOrder({{"SName", "z"}, {"SKDD", "a'b"}, {"KFNAME", "k'1"}});
  TSearFormState& s = OpenAndShow();
  s.NameEdit.SetText(" O'Brien ");
  s.SearButtonClick();
  EXPECT_EQ(Listed(), std::to_string(obrien));
  s.NameEdit.SetText("");
  s.KDGSBox.SetText("a'b");
  s.KFEdit.SetText("k'1");
  s.SearButtonClick();
  EXPECT_EQ(Listed(), std::to_string(quoted));
  s.KDGSBox.SetText("'");
  s.SearButtonClick();
  EXPECT_EQ(Listed(), "");
}

}  // namespace
}  // namespace quillo
