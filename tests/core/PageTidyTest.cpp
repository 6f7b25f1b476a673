#include "core/text/PageTidy.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillo {
namespace {

std::string Escaped(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 32 || c >= 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void ExpectSameAsThreePasses(const std::string& text) {
  for (bool removeTabs : {false, true}) {
    EXPECT_EQ(Escaped(ZLHTMLStr(text, removeTabs)), Escaped(ZLHTMLStrThreePasses(text, removeTabs)))
        << "text: " << Escaped(text) << " removeTabs: " << removeTabs;
  }
}

TEST(PageTidy, LinesLoseTheirBlanksAndAreJoined) {
  struct Case {
    const char* text;
    bool removeTabs;
    const char* expected;
  };
  const Case cases[] = {
      {"  a  \r\n  b  \r\n", false, "ab"},
      {"  a  \r\n  b  \r\n", true, "ab"},
      {"a\tb\n c", false, "a\tbc"},
      {"a\tb\n c", true, "abc"},
      {"\ta\t", false, "a"},
      {"a  b\n\n\n   c d", false, "a  bc d"},
      {"", true, ""},
      {" \r\n\t ", true, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZLHTMLStr(c.text, c.removeTabs), c.expected) << Escaped(c.text);
    EXPECT_EQ(ZLHTMLStrThreePasses(c.text, c.removeTabs), c.expected) << Escaped(c.text);
  }
}

// Every kind of line break and blank the pattern engine knows, and characters it
// does not count as blanks (no-break space, ideographic space, control bytes).
TEST(PageTidy, EqualsTheThreePassesOnRandomTexts) {
  const std::vector<std::string> pieces = {
      "a",    "b",    "中",   "<td>", " ",        "  ",           "\t",           "\r",
      "\n",   "\r\n", "\v",   "\f",   "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xC2\xA0",
      "\xE3\x80\x80", "\x01", "\x1F", "\x7F",
  };
  // Bytes that are not UTF-8, which take the pattern engine's lenient road.
  const std::vector<std::string> strays = {"\x85", "\xA8", "\xFF", "\xC2", "\xE2\x80"};
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += pieces[pick(random)];
    ExpectSameAsThreePasses(text);
    if (round % 4 == 0) {
      // Behind a letter: a stray byte opening the trimmed text would send the
      // engine's look back past the subject's start.
      text.insert(text.size() / 2, strays[static_cast<std::size_t>(round / 4) % strays.size()]);
      ExpectSameAsThreePasses("a" + text);
    }
    if (HasFailure()) return;
  }
}

TEST(PageTidy, EqualsTheThreePassesOnPageShapedTexts) {
  const std::string page =
      "KVSOFTIE9Shttps://example.com/trade/detail.htm?id=1KVSOFTIE9E\r\n"
      "<div class=\"bd\">\r\n"
      "\t\t<h2>订单信息</h2>\r\n"
      "    <span id=\"1\">  收货人：张三 ，  13800000000 </span>   \r\n"
      "\r\n"
      "\t</div>\n\n  <p>\xE3\x80\x80全角\xC2\xA0空格</p>\r\n";
  ExpectSameAsThreePasses(page);
  ExpectSameAsThreePasses(std::string(200, ' ') + "x" + std::string(300, '\t') + "y\r\n\r\n");
  // Text that is not valid UTF-8 takes the pattern engine's lenient road.
  ExpectSameAsThreePasses("a \xFF\r\n \xC3 b\n\x85 c");
}

}  // namespace
}  // namespace quillo
