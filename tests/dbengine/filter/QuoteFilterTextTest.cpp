// Outside text put into a filter stays one text constant.
#include <gtest/gtest.h>

#include "dbengine/filter/FilterParser.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "dbengine/support/FilterTestRows.h"
#include "platform/files/DatabaseError.h"

namespace quillo {
namespace {

TEST(QuoteFilterText, DoublesQuotesSoTheValueCannotChangeTheFilter) {
  // QuoteFilterText wraps the text in quotes and doubles each quote inside it. EscapeFilterText
  // only doubles the quotes, for text spliced into a constant that the caller quotes.
  EXPECT_EQ(QuoteFilterText("O'Brien"), "'O''Brien'");
  EXPECT_EQ(QuoteFilterText(""), "''");
  EXPECT_EQ(EscapeFilterText("a''b"), "a''''b");

  testing::TFilterTestRows Rows({{"SName", ftString}, {"YDY", ftBoolean}});
  // Each value would end its constant early if its quotes stayed single. The added row "other"
  // must never match.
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
      // Only the row holding the exact value may pass, so every quote in it stayed inside the
      // constant.
      EXPECT_EQ(Parser.Evaluate({}), Row == Wanted);
    }
    Parser.Parse("SName LIKE '%" + EscapeFilterText(Values[Wanted]) + "%'");
    Rows.SetRow(Wanted);
    EXPECT_TRUE(Parser.Evaluate({}));
    Rows.SetRow(std::size(Values));
    EXPECT_FALSE(Parser.Evaluate({}));
  }
}

TEST(QuoteFilterText, LikeContainsFindsWhatWasTyped) {
  const char* Names[] = {"100%", "1000", "zy", "a_y", "O'Brien", "C:\\x", "Cx", "张三"};
  testing::TFilterTestRows Rows({{"SName", ftString}});
  for (const char* Name : Names) Rows.AddRow({testing::StoredText(Name)});
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  const struct {
    const char* typed;
    std::string found;  // the names found, joined by "|"
  } Cases[] = {
      {"100%", "100%"}, {"_y", "a_y"}, {"%", "100%"}, {"_", "a_y"}, {"'", "O'Brien"},
      {"O'B", "O'Brien"}, {":\\", "C:\\x"}, {"\\", "C:\\x"}, {"三", "张三"}, {"0", "100%|1000"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.typed);
    Parser.Parse(LikeContains("SName", Case.typed));
    std::string Found;
    for (size_t Row = 0; Row < Rows.RowCount(); ++Row) {
      Rows.SetRow(Row);
      if (Parser.Evaluate({})) Found += (Found.empty() ? "" : "|") + std::string(Names[Row]);
    }
    EXPECT_EQ(Found, Case.found);
  }
  EXPECT_EQ(LikeContains("SName", "1'0%"), "SName LIKE '%1''0\\%%' ESCAPE '\\'");
  // ESCAPE must be followed by a text constant of one character. These cases refuse an empty text,
  // two characters, a number and '张'.
  for (const char* Bad : {"SName LIKE 'a' ESCAPE ''", "SName LIKE 'a' ESCAPE 'ab'", "SName LIKE 'a' ESCAPE 1",
                          "SName LIKE 'a' ESCAPE '张'"}) {
    SCOPED_TRACE(Bad);
    EXPECT_THROW(Parser.Parse(Bad), EDatabaseError);
  }
}

}  // namespace
}  // namespace quillo
