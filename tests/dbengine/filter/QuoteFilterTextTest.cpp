// Outside text put into a filter stays one text constant.
#include <gtest/gtest.h>

#include "dbengine/filter/FilterParser.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "dbengine/support/FilterTestRows.h"

namespace quillo {
namespace {

TEST(QuoteFilterText, DoublesQuotesSoTheValueCannotChangeTheFilter) {
  EXPECT_EQ(QuoteFilterText("O'Brien"), "'O''Brien'");
  EXPECT_EQ(QuoteFilterText(""), "''");
  EXPECT_EQ(EscapeFilterText("a''b"), "a''''b");

  testing::TFilterTestRows Rows({{"SName", ftString}, {"YDY", ftBoolean}});
  const char* Values[] = {"x' OR YDY OR SName='", "O'Brien", "张三", "' OR 1=1 /*"};
  for (const char* Value : Values) Rows.AddRow({testing::StoredText(Value), testing::StoredBool(true)});
  Rows.AddRow({testing::StoredText("other"), testing::StoredBool(true)});
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  for (size_t Wanted = 0; Wanted < std::size(Values); ++Wanted) {
    SCOPED_TRACE(Values[Wanted]);
    Parser.Parse("SName = " + QuoteFilterText(Values[Wanted]));
    for (size_t Row = 0; Row < Rows.RowCount(); ++Row) {
      Rows.SetRow(Row);
      EXPECT_EQ(Parser.Evaluate({}), Row == Wanted);
    }
    Parser.Parse("SName LIKE '%" + EscapeFilterText(Values[Wanted]) + "%'");
    Rows.SetRow(Wanted);
    EXPECT_TRUE(Parser.Evaluate({}));
    Rows.SetRow(std::size(Values));
    EXPECT_FALSE(Parser.Evaluate({}));
  }
}

}  // namespace
}  // namespace quillo
