// The filter language on one known record: parse errors with their messages,
// results per operator and type, LIKE, the partial compare, the functions,
// short-circuit evaluation and very long chains.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cmath>

#include "dbengine/filter/FilterParser.h"
#include "dbengine/support/FilterTestRows.h"
#include "platform/text/ConvertError.h"

namespace quillo {
namespace {

using testing::Stamp;
using testing::Stored;
using testing::StoredBool;
using testing::StoredDate;
using testing::StoredText;

// One record whose field numbers run from 0 (ID) to 14 (AI) in this order. STime holds 10:00 as
// 36,000,000 ms, BH holds a value beyond 32 bits, and KDGS holds Chinese text for the collation
// cases.
testing::TFilterTestRows OrderRecord() {
  testing::TFilterTestRows Rows({{"ID", ftInteger},
                                 {"BH", ftLargeint},
                                 {"SName", ftString},
                                 {"SL", ftSmallint},
                                 {"W", ftWord},
                                 {"JE", ftFloat},
                                 {"CU", ftCurrency},
                                 {"YDY", ftBoolean},
                                 {"YFH", ftBoolean},
                                 {"SJJDate", ftDate},
                                 {"STime", ftTime},
                                 {"SOrderDate", ftDateTime},
                                 {"SMemo", ftMemo},
                                 {"KDGS", ftString},
                                 {"AI", ftAutoInc}});
  Rows.AddRow({Stored<int32_t>(3), Stored<int64_t>(5000000000LL), StoredText("abcdef"),
               Stored<int16_t>(-2), Stored<uint16_t>(7), Stored<double>(2.5), Stored<double>(1.25),
               StoredBool(true), StoredBool(false), StoredDate(2012, 5, 1),
               Stored<int32_t>(10 * 3600000), Stored<double>(Stamp(2012, 5, 1, 10, 0, 0)),
               StoredText("a note text"), StoredText("中通快递"), Stored<int32_t>(9)});
  return Rows;
}

// Options default to none, so a case names only the flags it needs.
struct TFilterCase {
  const char* Filter;
  bool Expected;
  TFilterOptions Options = {};
};

// One parser serves every case: each Parse replaces the previous expression, and Evaluate reads
// the record's single row under the frozen clock.
void CheckCases(const std::vector<TFilterCase>& Cases) {
  auto Rows = OrderRecord();
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  for (const TFilterCase& Case : Cases) {
    SCOPED_TRACE(Case.Filter);
    Parser.Parse(Case.Filter);
    EXPECT_EQ(Parser.Evaluate(Case.Options), Case.Expected);
  }
}

TEST(FilterLanguage, ParseErrorsCarryTheirMessages) {
  const struct {
    const char* Filter;
    const char* Message;
  } Cases[] = {
      {"ID = 3 #", "Invalid filter expression character: '#'"},
      {"ID = \"3\"", "Invalid filter expression character: '\"'"},
      {"/* open comment ID = 3", "Invalid filter expression character: '/'"},
      {"/* a * b */ ID = 3", "Invalid filter expression character: '*'"},
      {"SName = 'abc", "Unterminated string constant"},
      {"SName = 'it''s", "Unterminated string constant"},
      {"[SName = 'x'", "Unterminated field name"},
      {"", "Expression expected but nothing found"},
      {"ID =", "Expression expected but nothing found"},
      {"ID = )", "Expression expected but ')' found"},
      {"ID = 1 AND OR YDY", "Expression expected but 'OR' found"},
      {"ID = 3 AND NOT", "Expression expected but nothing found"},
      {"ID IN 1", "'(' expected but '1' found"},
      {"ID IN (1 2)", "')' or ',' expected but '2' found"},
      {"ID IN (1,", "Expression expected but nothing found"},
      {"UPPER(SName 'x') = 'A'", "')' or ',' expected but 'x' found"},
      {"(ID = 3", "')' expected but nothing found"},
      {"(ID = 3 YDY", "')' expected but 'YDY' found"},
      {"ID IN ()", "IN predicate list may not be empty"},
      {"ID = 1 = 2", "Filter expression incorrectly terminated"},
      {"ID = 3)", "Filter expression incorrectly terminated"},
      {"YDY YFH", "Filter expression incorrectly terminated"},
      {"/* one */ /* two */ YDY", "Expression expected but '/' found"},
      {"YDY > False", "Type mismatch in expression"},
      {"YDY < YFH", "Type mismatch in expression"},
      {"ID = 'x'", "Type mismatch in expression"},
      {"ID = YDY", "Type mismatch in expression"},
      {"SName LIKE 3", "Type mismatch in expression"},
      {"ID LIKE 3", "Type mismatch in expression"},
      {"ID IN ('a', 1)", "Type mismatch in expression"},
      {"NOT ID", "Type mismatch in expression"},
      {"ID AND YDY", "Type mismatch in expression"},
      {"YDY OR SName", "Type mismatch in expression"},
      {"SName - 'x' = 'y'", "Type mismatch in expression"},
      {"SName * 2 = 'y'", "Type mismatch in expression"},
      {"SJJDate + SJJDate = SJJDate", "Type mismatch in expression"},
      {"1 + SJJDate = SJJDate", "Type mismatch in expression"},
      {"SJJDate = 'abc'", "Type mismatch in expression"},
      {"SJJDate = 3", "Type mismatch in expression"},
      {"UPPER(ID) = 'X'", "Type mismatch in expression"},
      {"UPPER(SName, SName) = 'X'", "Type mismatch in expression"},
      {"SUBSTRING(SName, ID, 2) = 'x'", "Type mismatch in expression"},
      {"SUBSTRING(SName, 1) = 'x'", "Type mismatch in expression"},
      {"YEAR(STime) = 1", "Type mismatch in expression"},
      {"HOUR(SJJDate) = 1", "Type mismatch in expression"},
      {"GETDATE(1) > SOrderDate", "Type mismatch in expression"},
      // A filter whose value is not Boolean cannot decide anything.
      {"ID", "Type mismatch in expression"},
      {"ID + 1", "Type mismatch in expression"},
      {"SName", "Type mismatch in expression"},
      {"'abc'", "Type mismatch in expression"},
      {"Nope = 1", "Field 'Nope' not found"},
      {"[No such] = 1", "Field 'No such' not found"},
      {"UPPER = 'x'", "Field 'UPPER' not found"},
      {"ID = 1.2.3", "'1.2.3' is not a valid floating point value"},
      {"ID = 1e", "'1e' is not a valid floating point value"},
      {"SJJDate = '12'", "'12' is not a valid date"},
  };
  auto Rows = OrderRecord();
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  // A doubled quote inside a constant is one quote, so 'it''s stays open. Comparisons do not
  // chain, so ID = 1 = 2 ends early. After one leading comment a second one is read from its '/'
  // as a token. Booleans allow only = and <>, so YDY > False is a type mismatch.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Filter);
    // The language's own errors are database errors; a literal that does not
    // convert raises the platform's conversion error.
    try {
      Parser.Parse(Case.Filter);
      ADD_FAILURE() << "parsed";
    } catch (const EDatabaseError& E) {
      EXPECT_STREQ(E.what(), Case.Message);
    } catch (const EConvertError& E) {
      EXPECT_STREQ(E.what(), Case.Message);
      EXPECT_NE(std::string(Case.Message).find("is not a valid"), std::string::npos);
    }
    // Each refused text must leave the parser without an expression.
    EXPECT_FALSE(Parser.IsParsed());
  }
}

TEST(FilterLanguage, NumbersCompareAndComputeInTheWiderType) {
  // Mixed numbers meet in the wider type: ID / 2 gives 1.5, not 1, and BH keeps 64-bit values
  // beyond 4,999,999,999. Multiplication binds before addition, so 1 + 2 * 3 = 7, and a minus
  // right after = is a sign. Field names ignore case and may be bracketed.
  CheckCases({
      {"ID = 3", true},          {"ID <> 3", false},         {"ID > 2", true},
      {"ID < 3", false},         {"ID >= 3", true},          {"ID <= 2", false},
      {"JE > 2", true},          {"JE = 2.5", true},         {"JE = 25E-1", true},
      {"ID = 3.0", true},        {"SL = -2", true},          {"SL < -1", true},
      {"W * 2 = 14", true},      {"ID / 2 = 1.5", true},     {"ID + JE = 5.5", true},
      {"ID - 5 = -2", true},     {"ID-5=-2", true},          {"2 * (ID + 1) = 8", true},
      {"CU + JE = 3.75", true},  {"AI = 9", true},           {"BH = 5000000000", true},
      {"BH > 4999999999", true}, {"BH + 1 = 5000000001", true}, {"1 + 2 * 3 = 7", true},
      {"ID IN (1, 2, 3)", true}, {"ID IN (4, 5)", false},    {"JE IN (1, 2.5)", true},
      {"[ID] = 3", true},        {"id = 3", true},
  });
}

TEST(FilterLanguage, NumbersFollowTheLocaleDecimalSeparator) {
  // Sets the comma as the decimal separator for this test and puts the saved separator back on
  // destruction, so later tests still see the original.
  struct TCommaSeparator {
    char Saved = FormatSettings().DecimalSeparator;
    TCommaSeparator() { FormatSettings().DecimalSeparator = ','; }
    ~TCommaSeparator() { FormatSettings().DecimalSeparator = Saved; }
  } Comma;
  // A comma between digits is a decimal point, while a comma followed by a space separates IN
  // items: (2,5, 3) holds 2.5 and 3. Time literals take the comma as well.
  CheckCases({
      {"JE = 2,5", true},
      {"ID IN (2, 3)", true},
      {"JE IN (2,5, 3)", true},
      {"STime = '10:00:00,5'", true},
  });
}

TEST(FilterLanguage, TextsCompareInTheCollationWithPartialCompare) {
  // A '*' in the right-hand constant turns = into a prefix test on the text before the star. So
  // 'abc*zzz' matches abcdef and '*' matches anything. A star on the left side, or
  // foNoPartialCompare, compares literally. Case folding maps full-width capitals to full-width
  // small letters but never equates full-width with ASCII. '''' is a constant of one quote.
  CheckCases({
      {"SName = 'abcdef'", true},
      {"SName = 'ABCDEF'", false},
      {"SName = 'ABCDEF'", true, {foCaseInsensitive}},
      {"'ａｂｃ' = 'abc'", false, {foCaseInsensitive}},  // without case only: widths differ
      {"'ＡＢＣ' = 'ａｂｃ'", true, {foCaseInsensitive}},
      {"SName > 'abc'", true},
      {"SName < 'b'", true},
      {"SName + 'x' = 'abcdefx'", true},
      {"SName = 'abc*'", true},
      {"SName = 'abc*'", false, {foNoPartialCompare}},
      {"SName = 'ABC*'", true, {foCaseInsensitive}},
      {"SName = 'abc*zzz'", true},
      {"SName = 'abcdefg*'", false},
      {"SName = 'abd*'", false},
      {"SName < 'abd*'", true},
      {"SName = '*'", true},
      {"'abc*' = SName", false},
      {"SName IN ('x', 'abc*')", true},
      {"SName IN ('x', 'abc*')", false, {foNoPartialCompare}},
      {"KDGS = '中通*'", true},
      {"KDGS = '中通快递'", true},
      {"KDGS > '申通快递'", true},  // pinyin order: zhong after shen
      {"SMemo = 'a note text'", true},
      {"SName = 'it''s'", false},
      {"'it''s' = 'it' + '''' + 's'", true},
  });
}

TEST(FilterLanguage, PartialCompareMatchesPrefixesOnlyWhenOn) {
  testing::TFilterTestRows Rows({{"SName", ftString}});
  for (const char* Name : {"abcdef", "abc", "ab", "abc*", "xabc", "ABCD"})
    Rows.AddRow({StoredText(Name)});
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  // Runs the filter over every row and returns the indices of the rows kept, joined as digits;
  // with six rows each index is one digit.
  auto Matches = [&](const char* Filter, TFilterOptions Options) {
    Parser.Parse(Filter);
    std::string Kept;
    for (size_t I = 0; I < Rows.RowCount(); ++I) {
      Rows.SetRow(I);
      if (Parser.Evaluate(Options)) Kept += std::to_string(I);
    }
    return Kept;
  };
  // abcdef, abc and abc* start with abc; ab is too short and xabc starts elsewhere.
  EXPECT_EQ(Matches("SName = 'abc*'", {}), "013");
  EXPECT_EQ(Matches("SName = 'abc*'", {foNoPartialCompare}), "3");
  // Without case, ABCD in row 5 also starts with abc.
  EXPECT_EQ(Matches("SName = 'abc*'", {foCaseInsensitive}), "0135");
  // With a star, <> keeps exactly the rows that = drops.
  EXPECT_EQ(Matches("SName <> 'abc*'", {}), "245");
}

TEST(FilterLanguage, LikeFollowsTheMatcher) {
  // '%' matches any run and '_' one character, and each Chinese character counts as one. '*' is
  // literal in LIKE, and a pattern without '%' must match the whole text. The test expects 'abc%%'
  // not to match abc. NOT covers the whole LIKE predicate.
  CheckCases({
      {"'XSFY' LIKE '%sf%'", true, {foCaseInsensitive}},
      {"'XSFY' LIKE '%sf%'", false},
      {"'ＸＳＦＹ' LIKE '%sf%'", false, {foCaseInsensitive}},
      {"'abc' LIKE '_b%'", true},
      {"'bc' LIKE '_b%'", false},
      {"'abc' LIKE 'a%'", true},
      {"'abc' LIKE '%c'", true},
      {"'abc' LIKE '_b_'", true},
      {"'abc' LIKE 'abc%%'", false},
      {"'' LIKE '%'", true},
      {"'abc' LIKE 'ab'", false},
      {"SName LIKE 'abc%'", true},
      {"SName LIKE 'abc*'", false},
      {"SMemo LIKE '%note%'", true},
      {"KDGS LIKE '%通快%'", true},
      {"KDGS LIKE '__快递'", true},
      {"NOT SName LIKE '%x%'", true},
  });
}

TEST(FilterLanguage, BooleansAndLogic) {
  // AND binds tighter than OR, so YFH AND YDY OR YDY is (false AND true) OR true, which holds,
  // while the bracketed form is false. Keywords ignore case, CR, LF and tab count as spaces, and a
  // Boolean field alone is a whole filter.
  CheckCases({
      {"YDY", true},
      {"YDY = True", true},
      {"YFH = False", true},
      {"YDY <> YFH", true},
      {"NOT YFH", true},
      {"NOT YDY AND NOT YFH", false},
      {"NOT YFH AND NOT (ID = 4)", true},
      {"YFH OR ID = 3", true},
      {"YFH OR ID = 4 OR SName = 'x'", false},
      {"YDY AND ID = 3 AND JE > 2", true},
      {"id = 3 and not yfh or false", true},
      {"YFH AND YDY OR YDY", true},
      {"YFH AND (YDY OR YDY)", false},
      {"YDY IN (False, True)", true},
      {"TRUE", true},
      {"/* comment */ ID\r\n=\t3", true},
  });
}

TEST(FilterLanguage, DatesAndTimesCompareByDayOrWithinOneSecond) {
  // A Date compares by day, so any time on 2012-05-01 equals it, and SJJDate equals SOrderDate.
  // DateTimes and Times less than a second apart are equal: 09:59:59.001 is 999 ms before 10:00
  // and equal, while 09:59:59 differs. Adding a number to a Date or DateTime adds whole days (1.9
  // adds one), but adding to a Time adds milliseconds. Date minus Date gives milliseconds: one day
  // is 86,400,000.
  CheckCases({
      {"SJJDate = '2012-05-01'", true},
      {"SJJDate >= '2012-05-01'", true},
      {"SJJDate > '2012-05-01'", false},
      {"SJJDate >= '5/1/12'", true},
      {"SJJDate < '5/2/2012'", true},
      {"'2012-04-30' < SJJDate", true},
      {"SJJDate = '2012-05-01 23:59:59'", true},
      {"SJJDate = SOrderDate", true},
      {"SJJDate IN ('2012-04-30', '2012-05-01')", true},
      {"SOrderDate = '2012-05-01 10:00:00'", true},
      {"SOrderDate = '2012-05-01 09:59:59.001'", true},
      {"SOrderDate = '2012-05-01 09:59:59'", false},
      {"SOrderDate > '2012-05-01 09:59:59.001'", false},
      {"SOrderDate > '2012-05-01 09:59:59'", true},
      {"SOrderDate >= '2012-05-01 10:00:00.999'", true},
      {"SOrderDate >= '2012-05-01 10:00:01'", false},
      {"SOrderDate <= '2012-05-01 09:59:59.001'", true},
      {"SOrderDate < '2012-05-01 10:00:01'", true},
      {"SOrderDate < '5/1/12 10:00 AM'", false},
      {"STime = '10:00'", true},
      {"STime < '10:00:00.999'", false},
      {"STime < '10:00:01'", true},
      {"STime = '10:00 AM'", true},
      {"SJJDate + 1 = '2012-05-02'", true},
      {"SJJDate + 1.9 = '2012-05-02'", true},
      {"SJJDate - SJJDate = 0", true},
      {"SJJDate - 1 = SJJDate - 1", true},
      {"STime + 1000 > STime", true},
      {"STime - STime = 0", true},
      {"SOrderDate + 1 = '2012-05-02 10:00'", true},
      {"SOrderDate - 1 = SOrderDate - 1", true},
      {"SOrderDate - SOrderDate = 0", true},
      {"'2012-05-02' - SJJDate = 86400000", true},
      {"SOrderDate < GETDATE()", true},
      {"GETDATE() = '2026-05-06 10:20:30'", true},
  });
}

TEST(FilterLanguage, Functions) {
  // SUBSTRING counts characters from 1: start 5 with length 10 gives the two that remain. A start
  // past the end or a length of 0 gives '', and start 0 acts as 1. The time functions on GETDATE()
  // read the frozen 10:20:30.
  CheckCases({
      {"UPPER(SName) = 'ABCDEF'", true},
      {"upper (SName) = 'ABCDEF'", true},
      {"LOWER('AbC') = 'abc'", true},
      {"UPPER('中文abc') = '中文ABC'", true},
      {"TRIM('  a  ') = 'a'", true},
      {"TRIMLEFT('  a ') = 'a '", true},
      {"TRIMRIGHT(' a  ') = ' a'", true},
      {"SUBSTRING(SName, 2, 3) = 'bcd'", true},
      {"SUBSTRING(SName, 5, 10) = 'ef'", true},
      {"SUBSTRING(SName, 10, 2) = ''", true},
      {"SUBSTRING(SName, 0, 2) = 'ab'", true},
      {"SUBSTRING(SName, 2, 0) = ''", true},
      {"SUBSTRING('中文字符', 2, 2) = '文字'", true},
      {"YEAR(SJJDate) = 2012", true},
      {"MONTH(SOrderDate) = 5", true},
      {"DAY(SJJDate) = 1", true},
      {"HOUR(STime) = 10", true},
      {"HOUR(SOrderDate) = 10", true},
      {"MINUTE(GETDATE()) = 20", true},
      {"SECOND(GETDATE()) = 30", true},
      {"YEAR(GETDATE()) = 2026", true},
  });
}

TEST(FilterLanguage, OutlandishStoredValuesEvaluateWithoutFault) {
  testing::TFilterTestRows Rows({{"D", ftDate}, {"T", ftTime}, {"DT", ftDateTime}, {"N", ftLargeint}, {"S", ftString}});
  // Row 0 holds extremes of each type and text with no terminator. Row 1 holds the opposite
  // extremes and a NaN, and row 2 holds empty or control bytes.
  Rows.AddRow({Stored<int32_t>(INT32_MIN), Stored<int32_t>(INT32_MAX), Stored<double>(1e300),
               Stored<int64_t>(INT64_MAX), std::string("no terminator")});
  Rows.AddRow({Stored<int32_t>(INT32_MAX), Stored<int32_t>(-1), Stored<double>(std::nan("")),
               Stored<int64_t>(INT64_MIN), std::string()});
  Rows.AddRow({std::string(), std::string(1, '\1'), std::string(3, '\0'), std::string(), std::string(1, '\0')});
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  // Each filter's result on the three rows, "1" for a row that passes: every
  // term is decided (an out-of-range date or time is no value), none faults.
  struct Case {
    const char* Filter;
    const char* Results;
  } Cases[] = {
      {"YEAR(D) > 0 OR MONTH(DT) > 0 OR DAY(D + N) > 0 OR HOUR(T) > 0 OR SECOND(DT) > 0", "111"},
      {"D + N > D + 1 OR D - N > 0 OR D + 1e300 = D OR DT + N > DT OR DT - DT > 0 OR T + N = T + 1", "101"},
      {"N * N > N + N OR N - N = 0 OR N / 0 > 1 OR D = DT OR T = DT OR T <> D", "111"},
      {"YEAR(DT + 1e300) = 1 OR DT - D > 1 OR SUBSTRING(S, 2147483647, 2147483647) = S", "111"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Filter);
    Parser.Parse(C.Filter);
    std::string Got;
    for (size_t I = 0; I < Rows.RowCount(); ++I) {
      Rows.SetRow(I);
      // One character per row, in row order, so Got compares directly with the expected Results.
      Got += Parser.Evaluate({}) ? '1' : '0';
    }
    EXPECT_EQ(Got, C.Results);
  }
}

TEST(FilterLanguage, TextConstantsAreNotCut) {
  const std::string Long(1000, 'x');
  testing::TFilterTestRows Rows({{"SName", ftMemo}});
  Rows.AddRow({StoredText(Long)});
  Rows.AddRow({StoredText(Long.substr(0, 256))});
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  // The constant is 1000 characters long and row 1 holds only its first 256, so matching row 0 but
  // not row 1 shows the whole constant is compared.
  Parser.Parse("SName = '" + Long + "'");
  Rows.SetRow(0);
  EXPECT_TRUE(Parser.Evaluate({}));
  Rows.SetRow(1);
  EXPECT_FALSE(Parser.Evaluate({}));
}

TEST(FilterLanguage, AndOrStopAtTheFirstDecidingOperand) {
  auto Rows = OrderRecord();
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  Parser.Parse("YFH AND ID = 3");
  EXPECT_FALSE(Parser.Evaluate({}));
  // A false YFH decides the AND, so ID is never read.
  EXPECT_EQ(Rows.ReadsOf("ID"), 0);
  Parser.Parse("YDY OR ID = 3");
  EXPECT_TRUE(Parser.Evaluate({}));
  EXPECT_EQ(Rows.ReadsOf("ID"), 0);
  // The IN list stops at the first equal item, 3, so JE is not read.
  Parser.Parse("ID IN (3, JE)");
  EXPECT_TRUE(Parser.Evaluate({}));
  EXPECT_EQ(Rows.ReadsOf("JE"), 0);
  const int ReadsBefore = Rows.ReadsOf("ID");
  Parser.Parse("YDY AND ID = 3");
  EXPECT_TRUE(Parser.Evaluate({}));
  // With YDY true, the AND must read ID, exactly once per evaluation.
  EXPECT_EQ(Rows.ReadsOf("ID"), ReadsBefore + 1);
}

TEST(FilterLanguage, ReportsTheFieldsItReads) {
  auto Rows = OrderRecord();
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  Parser.Parse("(SName LIKE '%a%' OR ID = 1) AND NOT YFH AND sname <> 'x'");
  // Field numbers come in order of first use, counted in OrderRecord's order: SName 2, ID 0, YFH
  // 8. The later sname, in other case, is not listed again.
  EXPECT_EQ(Parser.UsedFieldNumbers(), (std::vector<int>{2, 0, 8}));
}

TEST(FilterLanguage, OffersIntegerKeyTermsToTheDataset) {
  auto Rows = OrderRecord();
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  TFilterField Field;
  std::vector<int64_t> Values;
  // An OR chain of equalities between one integer field and integer constants, on either side,
  // yields that field and its constants sorted with duplicates dropped: 7, -2, 7 give -2, 7.
  Parser.Parse("( BH=7 OR BH=-2 OR 7=BH )");
  ASSERT_TRUE(Parser.KeyTerms(Field, Values));
  EXPECT_EQ(Field.Name, "BH");
  EXPECT_EQ(Values, (std::vector<int64_t>{-2, 7}));
  Parser.Parse("ID=3");
  ASSERT_TRUE(Parser.KeyTerms(Field, Values));
  EXPECT_EQ(Field.Name, "ID");
  EXPECT_EQ(Values, (std::vector<int64_t>{3}));
  // These are refused: two fields, a non-equality, a Float field, a fractional constant, an AND,
  // and a field compared with a field.
  for (const char* Other : {"BH=1 OR ID=2", "BH=1 OR BH>2", "JE=2", "BH=1.5 OR BH=2", "BH=1 AND YDY", "BH=ID"}) {
    SCOPED_TRACE(Other);
    Parser.Parse(Other);
    EXPECT_FALSE(Parser.KeyTerms(Field, Values));
  }
}

TEST(FilterLanguage, LongChainsNeedNoDeepRecursion) {
  testing::TFilterTestRows Rows({{"BH", ftInteger}});
  for (int32_t Value : {99999, 100001, 1}) Rows.AddRow({Stored<int32_t>(Value)});
  std::string Chain = "BH=0";
  // 100,000 OR terms cover 0 through 99,999.
  for (int I = 1; I < 100000; ++I) Chain += " OR BH=" + std::to_string(I);
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  // The plain key chain, and one with a last term that is no key equality.
  for (const std::string& Filter : {Chain, Chain + " OR BH < -5"}) {
    Parser.Parse(Filter);
    // 99999 equals only the last term, 100001 equals none, and 1 equals an early one.
    const bool Expected[] = {true, false, true};
    for (size_t I = 0; I < 3; ++I) {
      Rows.SetRow(I);
      EXPECT_EQ(Parser.Evaluate({}), Expected[I]);
    }
  }
  std::string AndChain = "BH<>0";
  for (int I = 1; I < 100000; ++I) AndChain += " AND BH<>" + std::to_string(I);
  // Row 0 (99999) fails only at the last of 100,000 terms, while row 1 (100001) passes them all.
  Parser.Parse(AndChain);
  Rows.SetRow(0);
  EXPECT_FALSE(Parser.Evaluate({}));
  Rows.SetRow(1);
  EXPECT_TRUE(Parser.Evaluate({}));
}

TEST(FilterLanguage, OverDeepNestingIsRefusedNotACrash) {
  auto Rows = OrderRecord();
  ScopedClock Frozen(testing::FrozenMoment());
  TFilterParser Parser(Rows);
  // 100,000 nested brackets and a sum of 100,001 operands must both be refused with this error.
  const std::string Parens = std::string(100000, '(') + "YDY" + std::string(100000, ')');
  std::string Sum = "ID";
  for (int I = 0; I < 100000; ++I) Sum += "+1";
  for (const std::string& Filter : {Parens, Sum + " > 0"}) {
    try {
      Parser.Parse(Filter);
      ADD_FAILURE() << "parsed";
    } catch (const EDatabaseError& E) {
      EXPECT_STREQ(E.what(), "Filter expression too complex");
    }
  }
  // A hundred levels stay within the limit, and the parser still works after the refused texts.
  Parser.Parse(std::string(100, '(') + "YDY" + std::string(100, ')'));
  EXPECT_TRUE(Parser.Evaluate({}));
}

}  // namespace
}  // namespace quillo
