// The multi-condition search: its clause builder, the window's set-up from
// the settings, and the order list taking its filter.
#include <gtest/gtest.h>

#include "SearFixture.h"
#include "core/orderlist/MoreSear.h"
#include "core/orderlist/MoreSearWhere.h"

namespace quillo {
namespace {

using datamtest::Row;

// These are the base values for every case. Index 1 of OrderComBox filters on SJJDate by date
// alone, and "全部" in the courier and color boxes adds no clause, so only the date line is left.
TMoreSearValues Span() {
  TMoreSearValues v;
  v.OrderComBox = 1;
  v.SDate = EncodeDate(2026, 12, 10);
  // The end keeps its time of day, yet with index 1 only '2026-12-12' reaches the clause.
  v.EDate = EncodeDate(2026, 12, 12) + EncodeTime(23, 59, 59, 0);
  v.KDGSBox = "全部";
  v.BZColorEdit = "全部";
  return v;
}

constexpr const char* kDates = "(SJJDate>='2026-12-10' AND SJJDate<='2026-12-12')\r\n";

using Setter = void (*)(TMoreSearValues&);

// ACB1 asks for orders with SKDD = '' only when the courier box is empty or shows "全部"; a named
// courier wins. ACB2 acts only when the box is empty, giving SKDDH = '' if KDDHEdit is blank,
// while a filled KDDHEdit gives its own clause either way. A '-' in KDDHEdit splits at its first
// occurrence into an inclusive range: "a-b-c" gives 'a' to 'b-c'.
TEST(MoreSearWhere, EachControlAloneGivesItsClauseAfterTheDates) {
  struct Case {
    Setter set;
    const char* clause;  // after the date line; empty: none
  };
  // Text fields are trimmed, their single quotes doubled, and matched with LIKE '%…%' and '\' as
  // escape. "为空" and "不为空" in the memo and color fields instead test for an empty or non-empty
  // column. KFEdit and the courier box compare exactly.
  const Case cases[] = {
      {[](TMoreSearValues&) {}, ""},
      {[](TMoreSearValues& v) { v.OrderIDEdit = " 88 "; }, "AND (SOrderID LIKE '%88%' ESCAPE '\\')"},
      {[](TMoreSearValues& v) { v.NameEdit = "张"; }, "AND (SName LIKE '%张%' ESCAPE '\\')"},
      {[](TMoreSearValues& v) { v.DWEdit = "买家"; }, "AND (SDW LIKE '%买家%' ESCAPE '\\')"},
      {[](TMoreSearValues& v) { v.PhoneEdit = "0571"; }, "AND (SPhone LIKE '%0571%' ESCAPE '\\')"},
      {[](TMoreSearValues& v) { v.MobileEdit = "139"; }, "AND (SMobile LIKE '%139%' ESCAPE '\\')"},
      {[](TMoreSearValues& v) { v.AddressEdit = "文三路"; }, "AND (SAddress LIKE '%文三路%' ESCAPE '\\')"},
      {[](TMoreSearValues& v) { v.SPNameEdit = "毛衣"; }, "AND (SSPName LIKE '%毛衣%' ESCAPE '\\')"},
      {[](TMoreSearValues& v) { v.CustMemoEdit = "为空"; }, "AND (SCust = '')"},
      {[](TMoreSearValues& v) { v.CustMemoEdit = "不为空"; }, "AND (SCust <> '')"},
      {[](TMoreSearValues& v) { v.CustMemoEdit = "急"; }, "AND (SCust LIKE '%急%' ESCAPE '\\')"},
      {[](TMoreSearValues& v) { v.OrderMemoEdit = "为空"; }, "AND (SOrderMemo = '')"},
      {[](TMoreSearValues& v) { v.OrderMemoEdit = "不为空"; }, "AND (SOrderMemo <> '')"},
      {[](TMoreSearValues& v) { v.OrderMemoEdit = "赠品"; }, "AND (SOrderMemo LIKE '%赠品%' ESCAPE '\\')"},
      {[](TMoreSearValues& v) { v.BZColorEdit = "为空"; }, "AND (BZCOLOR = '')"},
      {[](TMoreSearValues& v) { v.BZColorEdit = "不为空"; }, "AND (BZCOLOR <> '')"},
      {[](TMoreSearValues& v) { v.BZColorEdit = "红"; }, "AND BZCOLOR LIKE '%红%' ESCAPE '\\'"},
      {[](TMoreSearValues& v) { v.BZColorEdit = ""; }, ""},
      {[](TMoreSearValues& v) { v.DaSourceEdit = "淘宝"; }, "AND (DASOURCE LIKE '%淘宝%' ESCAPE '\\')"},
      {[](TMoreSearValues& v) { v.WebUserEdit = "店一"; }, "AND (WEBUSER LIKE '%店一%' ESCAPE '\\')"},
      {[](TMoreSearValues& v) { v.KFEdit = "小王"; }, "AND KFNAME='小王'"},
      {[](TMoreSearValues& v) { v.KDGSBox = " 中通 "; }, "AND SKDD = '中通'"},
      {[](TMoreSearValues& v) { v.KDGSBox = ""; }, ""},
      {[](TMoreSearValues& v) { v.ACB1 = true; }, "AND SKDD = ''"},
      {[](TMoreSearValues& v) { v.KDGSBox = "", v.ACB1 = true; }, "AND SKDD = ''"},
      {[](TMoreSearValues& v) { v.KDGSBox = "中通", v.ACB1 = true; }, "AND SKDD = '中通'"},
      {[](TMoreSearValues& v) { v.ACB2 = true; }, ""},  // the courier box shows "全部"
      {[](TMoreSearValues& v) { v.KDGSBox = "", v.ACB2 = true; }, "AND SKDDH = ''"},
      {[](TMoreSearValues& v) { v.KDGSBox = "", v.KDDHEdit = "77", v.ACB2 = true; }, "AND SKDDH LIKE '%77%' ESCAPE '\\'"},
      {[](TMoreSearValues& v) { v.KDDHEdit = "123"; }, "AND SKDDH LIKE '%123%' ESCAPE '\\'"},
      {[](TMoreSearValues& v) { v.KDDHEdit = "1000-1999"; }, "AND (SKDDH >= '1000' AND SKDDH<='1999')"},
      {[](TMoreSearValues& v) { v.KDDHEdit = "a-b-c"; }, "AND (SKDDH >= 'a' AND SKDDH<='b-c')"},
      {[](TMoreSearValues& v) { v.KDDHEdit = "1'0-2'0"; }, "AND (SKDDH >= '1''0' AND SKDDH<='2''0')"},
      {[](TMoreSearValues& v) { v.SendTypeEdit = "快递"; }, "AND SSendType LIKE '%快递%' ESCAPE '\\'"},
      {[](TMoreSearValues& v) { v.ZTBox = "买家已付款"; }, "AND SZT LIKE '%买家已付款%' ESCAPE '\\'"},
      {[](TMoreSearValues& v) { v.NameEdit = "O'Brien"; }, "AND (SName LIKE '%O''Brien%' ESCAPE '\\')"},
  };
  // Every case starts from Span, so its expected text is the date line plus its clause and CRLF
  // when there is one.
  for (const Case& c : cases) {
    TMoreSearValues v = Span();
    c.set(v);
    const std::string expected = std::string(kDates) + (*c.clause ? std::string(c.clause) + "\r\n" : "");
    EXPECT_EQ(WhereText(v), expected) << c.clause;
  }
}

TEST(MoreSearWhere, EachPairGivesAClauseOnlyWithExactlyOneBoxChecked) {
  struct Pair {
    // Member pointers let one loop run all four pairs of check boxes.
    bool TMoreSearValues::*first;
    bool TMoreSearValues::*second;
    const char* yes;
    const char* no;
  };
  const Pair pairs[] = {
      {&TMoreSearValues::YDY1, &TMoreSearValues::YDY2, "AND YDY", "AND NOT YDY"},
      {&TMoreSearValues::YFH1, &TMoreSearValues::YFH2, "AND YFH", "AND NOT YFH"},
      {&TMoreSearValues::YTH1, &TMoreSearValues::YTH2, "AND STOPFH", "AND NOT STOPFH"},
      {&TMoreSearValues::YSMS1, &TMoreSearValues::YSMS2, "AND YSMS", "AND NOT YSMS"},
  };
  for (const Pair& p : pairs) {
    // Both boxes checked and neither checked alike leave the pair without a clause.
    for (auto [a, b, clause] : {std::tuple{true, false, p.yes}, {false, true, p.no}, {true, true, ""},
                                {false, false, ""}}) {
      TMoreSearValues v = Span();
      v.*p.first = a;
      v.*p.second = b;
      const std::string expected = std::string(kDates) + (*clause ? std::string(clause) + "\r\n" : "");
      EXPECT_EQ(WhereText(v), expected) << p.yes << " " << a << b;
    }
  }
}

// With every control set, the clauses come in a fixed order, each on its own line ending in CRLF,
// with the four pairs last.
TEST(MoreSearWhere, EverythingTogetherInClauseOrderAndTheThreeDateForms) {
  TMoreSearValues v = Span();
  // Index 0 filters on SOrderDate and, unlike index 1, writes the time of both ends.
  v.OrderComBox = 0;
  v.OrderIDEdit = "1", v.NameEdit = "2", v.DWEdit = "3", v.PhoneEdit = "4", v.MobileEdit = "5";
  v.AddressEdit = "6", v.SPNameEdit = "7", v.CustMemoEdit = "为空", v.OrderMemoEdit = "不为空";
  v.BZColorEdit = "红", v.DaSourceEdit = "8", v.WebUserEdit = "9", v.KFEdit = "k", v.KDGSBox = "中通";
  // With a courier named, ACB1 and ACB2 change nothing: SKDD compares with the name and KDDHEdit
  // still gives its range.
  v.KDDHEdit = "10-20", v.SendTypeEdit = "s", v.ZTBox = "z", v.ACB1 = v.ACB2 = true;
  v.YDY1 = v.YFH2 = v.YTH1 = v.YSMS2 = true;
  EXPECT_EQ(WhereText(v),
            "(SOrderDate>='2026-12-10 00:00:00' AND SOrderDate<='2026-12-12 23:59:59')\r\n"
            "AND (SOrderID LIKE '%1%' ESCAPE '\\')\r\nAND (SName LIKE '%2%' ESCAPE '\\')\r\nAND (SDW LIKE '%3%' ESCAPE '\\')\r\n"
            "AND (SPhone LIKE '%4%' ESCAPE '\\')\r\nAND (SMobile LIKE '%5%' ESCAPE '\\')\r\nAND (SAddress LIKE '%6%' ESCAPE '\\')\r\n"
            "AND (SSPName LIKE '%7%' ESCAPE '\\')\r\nAND (SCust = '')\r\nAND (SOrderMemo <> '')\r\n"
            "AND BZCOLOR LIKE '%红%' ESCAPE '\\'\r\nAND (DASOURCE LIKE '%8%' ESCAPE '\\')\r\nAND (WEBUSER LIKE '%9%' ESCAPE '\\')\r\n"
            "AND KFNAME='k'\r\nAND SKDD = '中通'\r\nAND (SKDDH >= '10' AND SKDDH<='20')\r\n"
            "AND SSendType LIKE '%s%' ESCAPE '\\'\r\nAND SZT LIKE '%z%' ESCAPE '\\'\r\n"
            "AND YDY\r\nAND NOT YFH\r\nAND STOPFH\r\nAND NOT YSMS\r\n");
  v = Span();
  // Index 2 uses SFKDate in the same full form.
  v.OrderComBox = 2;
  EXPECT_EQ(WhereText(v), "(SFKDate>='2026-12-10 00:00:00' AND SFKDate<='2026-12-12 23:59:59')\r\n");
}

using MoreSear = datamtest::SearTest;

// Without QuilloSet.ini the dialog opens at span tag 9 and on order time, even though the list's
// own box sits at index 1.
TEST_F(MoreSear, WithoutASettingsFileItSearchesByOrderTimeWhileTheListShowsCollectionTime) {
  TSearFormState& list = Open();
  TMoreSearFormState form(*dm);
  EXPECT_EQ(form.Caption(), "更多条件查询订单");
  EXPECT_EQ(list.OrderComBox.ItemIndex(), 1);
  EXPECT_EQ(form.OrderComBox.Text(), "按订单时间");
  EXPECT_EQ(form.CheckedSpanTag(), 9);
  // The fixture's today is 2026-12-12, as the today entry below shows. Span 9 therefore starts two
  // days back and ends at the last second of today.
  EXPECT_EQ(DateTimeToStr(form.SDate.DateTime()), "2026-12-10");
  EXPECT_EQ(DateTimeToStr(form.EDate.DateTime()), "2026-12-12 23:59:59");
  EXPECT_EQ(form.KDGSBox.Text(), "全部");
  // The courier box holds one item more than kdgs has rows.
  EXPECT_EQ(form.KDGSBox.Items().size(), Rows("kdgs", {}, {"ID"}).size() + 1);
  EXPECT_EQ(form.BZColorEdit.Text(), "全部");
  EXPECT_EQ(form.ZTBox.Items().size(), 8u);
  // Only the start moves; the end stays at 23:59:59 of today.
  form.SDPopup[0].Click();  // today
  EXPECT_EQ(DateTimeToStr(form.SDate.DateTime()), "2026-12-12");
  form.OKBtnClick();
  EXPECT_EQ(form.ModalResult(), mrOk);
  EXPECT_EQ(form.WhereText,
            "(SOrderDate>='2026-12-12 00:00:00' AND SOrderDate<='2026-12-12 23:59:59')\r\n");
  // Pressing OK writes no settings file.
  EXPECT_FALSE(std::filesystem::exists(Path("QuilloSet.ini")));
}

TEST_F(MoreSear, ItReadsTheStoredSpanAndTimeKind) {
  // SELData picks the span tag and ORDERDate the time kind, both read from section WK2.
  testing::WriteFile(Path("QuilloSet.ini"), "[WK2]\r\nSELData=1\r\nORDERDate=2\r\n");
  TMoreSearFormState form(*dm);
  EXPECT_EQ(form.CheckedSpanTag(), 1);
  EXPECT_EQ(form.OrderComBox.ItemIndex(), 2);
}

TEST_F(MoreSear, OKReplacesTheListsFilterAQuoteFindsItsOrderAndCancelKeepsIt) {
  // quoted and old share the name O'Brien, and plain differs only by the quote. old lies 30 days
  // back in both dates, outside the default span.
  const TDateTime ordered = Today() + EncodeTime(9, 0, 0, 0);
  const int32_t quoted = AddOrder({{"SName", "O'Brien"}, {"SOrderDate", Variant::FromDateTime(ordered)}});
  const int32_t plain = AddOrder({{"SName", "OBrien"}, {"SOrderDate", Variant::FromDateTime(ordered)}});
  const int32_t old = AddOrder({{"SName", "O'Brien"}, {"SJJDate", Variant::FromDateTime(Today() - 30)},
                                {"SOrderDate", Variant::FromDateTime(ordered - 30)}});
  TSearFormState& list = OpenAndShow();
  EXPECT_EQ(Listed(), std::to_string(quoted) + "," + std::to_string(plain));
  // A tick and a two-row footer are set up first, to show that the new filter clears the ticks and
  // recounts.
  Tick({quoted});
  EXPECT_EQ(list.DBGridEh1.FooterParams(3).Text, "合计:2 条");

  // The first scripted step runs while the dialog is open, so windows.MoreSearForm must point at
  // it then; it is cleared once the dialog closes.
  dialogs.Expect("TMoreSearForm", {[this](TFormState& f) {
                   auto& form = dynamic_cast<TMoreSearFormState&>(f);
                   EXPECT_EQ(windows.MoreSearForm, &form);
                   form.NameEdit.SetText(" O'Brien ");
                 },
                                   ScriptedDialogs::Click("OKBtn")});
  list.MoreSearBtnClick();
  EXPECT_EQ(windows.MoreSearForm, nullptr);
  // The padded, quoted name is trimmed and its quote doubled, so it finds O'Brien but not OBrien,
  // and old stays out by date.
  EXPECT_EQ(Listed(), std::to_string(quoted));
  EXPECT_EQ(Ticked(), "");
  EXPECT_EQ(list.DBGridEh1.FooterParams(3).Text, "合计:1 条");

  // Sorted by another column, the list is reopened on its primary index.
  list.DBGridEh1TitleClick("SName");
  dialogs.Expect("TMoreSearForm", {[](TFormState& f) {
                   auto& form = dynamic_cast<TMoreSearFormState&>(f);
                   // Index 7 of the start popup widens the span enough that old comes back too.
                   form.SDPopup[7].Click();  // a year
                   form.NameEdit.SetText("O'Brien");
                 },
                                   ScriptedDialogs::Click("OKBtn")});
  list.MoreSearBtnClick();
  EXPECT_EQ(list.FHMQ.IndexName(), "BH");
  EXPECT_EQ(Listed(), std::to_string(quoted) + "," + std::to_string(old));

  dialogs.Expect("TMoreSearForm", {[](TFormState& f) {
                   dynamic_cast<TMoreSearFormState&>(f).NameEdit.SetText("nobody");
                 },
                                   ScriptedDialogs::Click("CloseBtn")});
  // Closing with CloseBtn leaves the previous OK's filter in place, whatever was typed.
  list.MoreSearBtnClick();
  EXPECT_EQ(Listed(), std::to_string(quoted) + "," + std::to_string(old));
}

}  // namespace
}  // namespace quillo
