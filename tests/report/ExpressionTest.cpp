/*
 * Checks how bracketed expressions in report text print, fail and are parsed. The Expressions
 * fixture binds a two-row memory dataset to the link name RMFHDataSet and fills the dictionary.
 * Print places one text in a waybill, prepares it and returns the lines of the first item on the
 * first page, joined by newlines. Syntax errors surface as EReportError naming the object, and
 * reports loaded from equal template bytes share one compiled form.
 */
#include <gtest/gtest.h>

#include "ReportTestSupport.h"
#include "platform/text/DateTime.h"
#include "report/CompiledTemplate.h"
#include "report/TemplateFormat.h"
#include "platform/text/FormatFloat.h"
#include "report/Report.h"
#include "report/ReportDataSet.h"
#include "report/ReportError.h"

namespace quillo {
namespace {

using namespace reporttest;

// Prints one text through a waybill with the variables every case uses.
class Expressions : public ::testing::Test {
 protected:
  Expressions() : link_("RMFHDataSet", &lines_) {
    FillLines(lines_, 2, [](int i) { return i == 1 ? "羊毛衫 (红)" : "袜子"; });
    auto& d = report_.Dictionary();
    d.SetVariable("收件人姓名", Variant("张三"));
    d.SetVariable("显示寄件日期", Variant("Y"));
    d.SetVariable("寄件日期", Variant::FromDateTime(EncodeDate(2024, 3, 9)));
    d.SetVariable("收件人地址", Variant("浙江省 杭州市 西湖区"));
    d.SetVariable("内件", Variant("[x]"));
    // Weight and count are stored as text. Comparing them with a number or multiplying them reads
    // them as numbers, but + joins text, so [件数] + 1 prints 21.
    d.SetVariable("重量", Variant("1.5"));
    d.SetVariable("件数", Variant("2"));
  }

  std::string Print(const std::string& text) {
    report_.SetTemplate(Waybill({text}));
    report_.PrepareReport();
    const auto& items = report_.PreparedPages().Pages().at(0).items;
    std::string out;
    for (size_t i = 0; i < items.at(0).lines.size(); ++i) out += (i ? "\n" : "") + items[0].lines[i];
    return out;
  }

  TMemoryDataSet lines_;
  TReportDataSet link_;
  TReport report_;
};

TEST_F(Expressions, PrintTheirValues) {
  struct Case {
    const char* text;
    const char* printed;
  };
  // Copy and Pos count characters from 1, so in the 11-character address 杭州市 starts at 5. A start
  // of 0 acts as 1, a count past the end is cut, and a negative count gives nothing. Round takes
  // halves away from zero, 1/0 prints empty, and '10' > '9' compares text, so it is false.
  const Case cases[] = {
      {"收件人: [收件人姓名]", "收件人: 张三"},
      {"[ 收件人姓名 ]先生", "张三先生"},
      {"[[收件人姓名]] [[1]]", "[收件人姓名] [1]"},
      {"[内件]", "[x]"},  // a value is data, never parsed
      {"[IIF([显示寄件日期]='Y', FormatDateTime('yyyy',[寄件日期]),'')]", "2024"},
      {"[IIF([显示寄件日期]='N', FormatDateTime('yyyy',[寄件日期]),'无')]", "无"},
      {"[寄件日期]", "2024-03-09"},
      {"[RMFHDataSet.HWName]/[RMFHDataSet.SL]", "羊毛衫 (红)/1.5"},
      {"[rmfhdataset.hwname]", "羊毛衫 (红)"},  // link and field names ignore ASCII case
      {"[Copy([收件人地址], 5, 3)]", "杭州市"},
      {"[Copy('张三丰', 2, 99)]|[Copy('张三', 0, 1)]|[Copy('张三', 2, -1)]", "三丰|张|"},
      {"[Length([收件人地址])]/[Pos('杭州', [收件人地址])]/[Pos('上海', [收件人地址])]", "11/5/0"},
      {"[Trim('  a b  ')]|[UpperCase('abc张')]|[LowerCase('ABC')]", "a b|ABC张|abc"},
      {"[FormatFloat('0.00', [重量])]", "1.50"},
      {"[FormatFloat('#,##0.00', 1234567.891)]|[FormatFloat('0.###', 2.5)]|[FormatFloat('0.00', 1.005)]",
       "1,234,567.89|2.5|1.01"},
      {"[FormatFloat('0.00;(0.00);零', -3)]|[FormatFloat('0.00;(0.00);零', 0)]|[FormatFloat('0', 'abc')]", "(3.00)|零|"},
      {"[FormatFloat('0.00E+00', 12345)]", "1.23E+04"},
      {"[1/3]|[10/4]|[2*3+1]|[-(2-5)]|[1/0]", "0.333333333333333|2.5|7|3|"},
      {"[Round(2.5)]|[Round(-2.5)]|[Round(1.005, 2)]", "3|-3|1.01"},
      {"[[件数]+1]", "[件数]+1]"},  // "[[" is a literal bracket, the rest plain text
      {"[ [件数] + 1]|[ [件数] * 2]|['第' + 3 + '页']", "21|4|第3页"},  // + joins when a side is text
      {"[IIF([重量] > 1 and not ([件数] = 3), '重', '轻')]|[IIF(10 > 9, 'a', 'b')]|[IIF('10' > '9', 'a', 'b')]", "重|a|b"},
      {"[未知变量]|[RMFHDataSet.NoSuchField]|[NoLink.Field]", "||"},
      {"[PAGE#]/[TOTALPAGES]", "1/1"},
      {"['it''s']", "it's"},
  };
  for (const Case& c : cases) EXPECT_EQ(Print(c.text), c.printed) << c.text;
}

// Each unresolved name is listed once and the known variable is not listed. The expected order is
// byte order, not the order in the text.
TEST_F(Expressions, UnknownNamesAreListedAfterPreparing) {
  Print("[未知变量][RMFHDataSet.NoSuchField][收件人姓名]");
  EXPECT_EQ(report_.UnresolvedNames(), (std::vector<std::string>{"RMFHDataSet.NoSuchField", "未知变量"}));
}

TEST_F(Expressions, DateAndTimeComeFromTheClock) {
  ScopedClock clock(EncodeDate(2025, 1, 2) + EncodeTime(8, 30, 5, 0));
  EXPECT_EQ(Print("[DATE] [TIME] [FormatDateTime('yyyy年m月d日', DATE)]"), "2025-01-02 08:30:05 2025年1月2日");
}

TEST_F(Expressions, SyntaxErrorsNameTheObjectAndPosition) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Positions count characters from 1 over the whole text. In the first case the unclosed '[' is
  // character 6. In ['abc] the open quote runs over the ']', so the error points at the '[' at 1.
  const Case cases[] = {
      {"收件人: [收件人姓名", "Memo1, text: syntax error at position 6: ']' is missing"},
      {"[IIF(1, 2)]", "Memo1, text: syntax error at position 2: IIF takes 3 arguments"},
      {"ab[Foo(1)]", "Memo1, text: syntax error at position 4: unknown function 'Foo'"},
      {"[1 +]", "Memo1, text: syntax error at position 5: a value is missing"},
      {"[('a']", "Memo1, text: syntax error at position 6: ')' is missing"},
      {"[张三 李四]", "Memo1, text: syntax error at position 5: unexpected '李'"},
      {"['abc]", "Memo1, text: syntax error at position 1: ']' is missing"},
  };
  for (const Case& c : cases) {
    try {
      Print(c.text);
      ADD_FAILURE() << c.text << ": no error";
    } catch (const EReportError& e) {
      // Only the start of the message is compared.
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message) << c.text;
      EXPECT_EQ(e.Where(), "Memo1");
    }
  }
}

TEST_F(Expressions, DeepNestingIsASyntaxErrorNotACrash) {
  // Each deep form (100000 parentheses, 100000 unary minuses, or 50000 chained additions) must end
  // in EReportError rather than a crash.
  EXPECT_THROW(Print("[" + std::string(100000, '(') + "1" + std::string(100000, ')') + "]"), EReportError);
  EXPECT_THROW(Print("[" + std::string(100000, '-') + "1]"), EReportError);
  std::string chain = "[1";
  for (int i = 0; i < 50000; ++i) chain += "+1";
  EXPECT_THROW(Print(chain + "]"), EReportError);
}

TEST(SharedTemplates, TemplatesOfTheSameBytesAreParsedOnce) {
  const std::string bytes = WriteTemplate(Waybill({"[收件人姓名]"}));
  TReport a, b;
  a.LoadFromBlob(bytes);
  b.LoadFromBlob(bytes);
  EXPECT_EQ(a.SharedTemplate(), b.SharedTemplate());
  EXPECT_EQ(&a.SharedTemplate()->Compiled(), &b.SharedTemplate()->Compiled());
  TReport c;
  c.LoadFromBlob(WriteTemplate(Waybill({"[收件人地址]"})));
  EXPECT_NE(a.SharedTemplate(), c.SharedTemplate());
}

}  // namespace
}  // namespace quillo
