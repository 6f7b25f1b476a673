// The order list's colour codes: the edge cases as one table on a small
// fhm, and the indexed rule against the filters it replaces.
#include <gtest/gtest.h>

#include <random>

#include "SearFixture.h"
#include "core/orderlist/SearColors.h"
#include "dbengine/dataset/MemoryDataSet.h"
#include "dbengine/filter/QuoteFilterText.h"

namespace quillo {
namespace {

using datamtest::Row;
using SearColors = datamtest::SearTest;

TEST_F(SearColors, TheRulesOfTheListOnATable) {
  TCheckBoxState& dataCheck = main.DataCHKBox;
  dataCheck.SetChecked(true);
  struct Case {
    Row row;
    TColor colour;
  };
  const Case cases[] = {
      // Same nick, two addresses: both red.
      {{{"SDW", "甲"}, {"SAddress", "A1"}, {"SZT", "买家已付款"}}, clRed},
      {{{"SDW", "甲"}, {"SAddress", "A2"}, {"SZT", "买家已付款"}}, clRed},
      // Same nick and address, paid and unpaid: both lime.
      {{{"SDW", "乙"}, {"SAddress", "B"}, {"SZT", "买家已付款"}}, clLime},
      {{{"SDW", "乙"}, {"SAddress", "B"}, {"SZT", "等待买家付款"}}, clLime},
      // A single unpaid open order with nick and address: no colour.
      {{{"SDW", "丙"}, {"SAddress", "C"}, {"SZT", "等待买家付款"}}, clDefault},
      // Unpaid but printed, or without a nick: yellow.
      {{{"SDW", "丙"}, {"SAddress", "C2"}, {"SZT", "等待买家付款"}, {"YDY", true}}, clYellow},
      {{{"SDW", ""}, {"SAddress", "D"}, {"SZT", "等待买家付款"}}, clYellow},
      // Held back: always the held colour, whatever its state.
      {{{"SDW", "丁"}, {"SAddress", "E"}, {"SZT", "买家已付款"}, {"STOPFH", true}}, kHeldColor},
      {{{"SDW", "丁"}, {"SAddress", "E2"}, {"SZT", "交易关闭"}, {"STOPFH", true}}, kHeldColor},
      // Closed, printed or open: grey.
      {{{"SDW", "戊"}, {"SAddress", "F"}, {"SZT", "交易关闭"}, {"YDY", true}}, clGray},
      {{{"SDW", "戊"}, {"SAddress", "F"}, {"SZT", "交易关闭"}}, clGray},
      {{{"SDW", "己"}, {"SAddress", "G"}, {"SZT", "货到付款"}}, clAqua},
      {{{"SDW", "己"}, {"SAddress", "G"}, {"SZT", "退款中"}}, clTeal},
      // A masked nick colours nobody else: "张**" is not "张三".
      {{{"SDW", "张**"}, {"SAddress", "H1"}, {"SZT", "买家已付款"}}, clDefault},
      {{{"SDW", "张三"}, {"SAddress", "H2"}, {"SZT", "买家已付款"}}, clDefault},
      // A quote in the nick or the address is a character like any other.
      {{{"SDW", "O'K"}, {"SAddress", "I'1"}, {"SZT", "买家已付款"}}, clRed},
      {{{"SDW", "O'K"}, {"SAddress", "I'2"}, {"SZT", "买家已付款"}}, clRed},
  };
  for (const Case& c : cases) AddOrder(c.row);

  TSearFormState& s = OpenAndShow();
  EXPECT_EQ(s.ColorZTDataSet.RowCount(), 9);  // the open orders with nick and address
  int i = 0;
  for (s.FHMQ.First(); !s.FHMQ.Eof(); s.FHMQ.Next(), ++i) {
    TCellParams p;
    s.DBGridEh1GetCellParams(p);
    EXPECT_EQ(p.Background, cases[i].colour) << "row " << i;
  }
  EXPECT_EQ(i, int(std::size(cases)));

  // Edit mode shows no colours.
  s.MenuItem("EditItem").Click();
  s.FHMQ.First();
  TCellParams p;
  s.DBGridEh1GetCellParams(p);
  EXPECT_EQ(p.Background, clDefault);
}

// The set is kept while fhm is unchanged and read again after any write
// to it: an order added beside the list, then one changed, recolour the rows.
TEST_F(SearColors, TheSetFollowsWritesToTheTable) {
  main.DataCHKBox.SetChecked(true);
  AddOrder({{"SDW", "甲"}, {"SAddress", "A1"}, {"SZT", "买家已付款"}});
  TSearFormState& s = OpenAndShow();
  const auto firstColour = [&s] {
    s.FHMQ.First();
    TCellParams p;
    s.DBGridEh1GetCellParams(p);
    return p.Background;
  };
  EXPECT_EQ(firstColour(), clDefault);
  s.GetColorBZDataSet();  // unchanged: kept
  EXPECT_EQ(s.ColorZTDataSet.RowCount(), 1);
  const int32_t second = AddOrder({{"SDW", "甲"}, {"SAddress", "A2"}, {"SZT", "买家已付款"}});
  s.GetColorBZDataSet();
  EXPECT_EQ(s.ColorZTDataSet.RowCount(), 2);
  EXPECT_EQ(firstColour(), clRed);
  {
    auto row = Table("fhm", "BH=" + std::to_string(second));
    row->Edit();
    row->FieldByName("YDY").SetAsBoolean(true);
    row->Post();
  }
  s.GetColorBZDataSet();
  EXPECT_EQ(s.ColorZTDataSet.RowCount(), 1);
  EXPECT_EQ(firstColour(), clDefault);
}

// The indexed answer against the two filters of the colour rule over the
// open orders of the same rows in a memory dataset, quoted and without
// partial compare; the set is taken from all rows in one read.
TEST(SearColorIndex, AgreesWithTheFiltersItReplaces) {
  const std::vector<std::string> nicks = {"张**", "张三", "张", "O'K", "o'k", "a*", "ab", "A", "a", ""};
  const std::vector<std::string> addresses = {"路1号", "路1号*", "x'y", "X'Y", "路", ""};
  const std::vector<std::string> states = {"", "买家已付款", "等待买家付款", "交易关闭"};
  std::mt19937 random(28);
  auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };

  for (int round = 0; round < 20; ++round) {
    TMemoryDataSet set;
    set.FieldDefs().Add("BH", ftInteger);
    set.FieldDefs().Add("SDW", ftString, 100);
    set.FieldDefs().Add("SAddress", ftString, 100);
    set.FieldDefs().Add("SZT", ftString, 32);
    for (const char* flag : {"YDY", "YFH", "STOPFH"}) set.FieldDefs().Add(flag, ftBoolean);
    set.CreateDataSet();
    const int rows = 1 + int(random() % 16);
    for (int r = 0; r < rows; ++r) {
      set.Append();
      set.FieldByName("BH").SetAsInteger(r + 1);
      set.FieldByName("SDW").SetAsString(pick(nicks));
      set.FieldByName("SAddress").SetAsString(pick(addresses));
      set.FieldByName("SZT").SetAsString(pick(states));
      for (const char* flag : {"YDY", "YFH", "STOPFH"}) set.FieldByName(flag).SetAsBoolean(random() % 4 == 0);
      set.Post();
    }
    TColorZTSet index, filtered;
    FillColorSetFromAll(set, index);
    set.SetFilter(kColorSetFilter);
    set.SetFiltered(true);
    FillColorSet(set, filtered);
    EXPECT_EQ(index.RowCount(), filtered.RowCount());

    set.SetFilterOptions(foNoPartialCompare);
    auto any = [&set](const std::string& clauses) {
      set.SetFilter("(" + std::string(kColorSetFilter) + ") AND " + clauses);
      set.First();
      return !set.IsEmpty();
    };
    for (const std::string& nick : nicks) {
      for (const std::string& address : addresses)
        EXPECT_EQ(index.OtherAddress(nick, address),
                  any("SDW=" + QuoteFilterText(nick) + " AND SAddress<>" + QuoteFilterText(address)))
            << nick << " " << address;
      for (const std::string& state : states)
        EXPECT_EQ(index.OtherState(nick, state),
                  any("SDW=" + QuoteFilterText(nick) + " AND SZT<>" + QuoteFilterText(state)))
            << nick << " " << state;
    }
  }
}

}  // namespace
}  // namespace quillo
