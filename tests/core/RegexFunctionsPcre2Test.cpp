// Where PCRE2 decides (match offsets, groups, compile errors), the text
// functions must say what the distribution's pcre2test says for the same
// pattern, options and subject. Skipped when pcre2test is not installed,
// except under CI (CI set to "true"), where the package is a dependency and
// its absence is a failure.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/text/RegexFunctions.h"
#include "core/text/RegexFunctionsEngine.h"
#include "support/TempFolder.h"

namespace quillo {
namespace {

struct Case {
  std::string pattern;
  TRegExOptions options;
  std::string subject;  // ignored for patterns that do not compile
};

const Case kCases[] = {
    {"(\\d+)(中)?", 0, "a12中b3c"},
    {"(?<n>b)c", preCaseLess | preUnGreedy, "BCbc"},
    {"(?<=收货人：)(\\S+?)(?=\\s|$)", 0, "收货人：张三 收货人：李四"},
    {"^(\\w+)$", preMultiLine, "ab\r\ncd\xC2\x85" "ef"},
    {"a.c", preSingleLine, "a\nc abc"},
    {"x (y) # the group", preExtended, "xy xy"},
    {"ab", preAnchored, "ababxab"},
    {"(?<d>\\d)(?<w>[a-z])?", 0, "1a2 3"},
    {"[^,]+", 0, "億,乗,乕"},
    {"a(", 0, ""},
    {"张(", 0, ""},
    {"(?<=a+)b", 0, ""},
    {"[z-a]", 0, ""},
};

// pcre2test's way of showing text: printable ASCII as it is, the rest as \x{hh}.
std::string Shown(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp = c;
    std::size_t len = 1;
    if (c >= 0xF0) { cp = c & 0x07; len = 4; }
    else if (c >= 0xE0) { cp = c & 0x0F; len = 3; }
    else if (c >= 0xC0) { cp = c & 0x1F; len = 2; }
    for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += len;
    if (cp >= 0x20 && cp < 0x7F && cp != '\\') {
      out += static_cast<char>(cp);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\x{%02x}", static_cast<unsigned>(cp));
      out += buf;
    }
  }
  return out;
}

std::string Modifiers(TRegExOptions o) {
  std::string m = "g";
  if (o & preCaseLess) m += 'i';
  if (o & preMultiLine) m += 'm';
  if (o & preSingleLine) m += 's';
  if (o & preExtended) m += 'x';
  m += ",utf,newline=any,aftertext";
  if (o & preAnchored) m += ",anchored";
  if (o & preUnGreedy) m += ",ungreedy";
  return m;
}

std::string RTrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// What pcre2test would print for one case, computed by our matcher.
std::vector<std::string> OurLines(const Case& c) {
  std::vector<std::string> lines;
  std::shared_ptr<const regex::RegexCode> code;
  try {
    code = regex::CompileRegex(c.pattern, c.options);
  } catch (const ERegExError& e) {
    std::string text = e.what();
    std::size_t at = text.find(" at offset ");
    lines.push_back("Failed:" + (at == std::string::npos ? text : text.substr(at)));
    return lines;
  }
  regex::RegexMatcher m(code, c.subject);
  std::size_t from = 0;
  while (m.Find(from)) {
    lines.push_back(RTrim(" 0: " + Shown(m.Matched())));
    lines.push_back(RTrim(" 0+ " + Shown(std::string_view(c.subject).substr(m.End()))));
    std::uint32_t highest = 0;
    for (std::uint32_t g = 1; g <= code->CaptureCount(); ++g)
      if (m.GroupSet(g)) highest = g;
    for (std::uint32_t g = 1; g <= highest; ++g) {
      char num[8];
      std::snprintf(num, sizeof num, "%2u: ", g);
      lines.push_back(RTrim(num + (m.GroupSet(g) ? Shown(m.Group(g)) : std::string("<unset>"))));
    }
    from = m.End();
  }
  if (lines.empty()) lines.push_back("No match");
  return lines;
}

TEST(RegexAgreesWithPcre2test, OffsetsGroupsAndCompileErrors) {
  if (std::system("command -v pcre2test >/dev/null 2>&1") != 0) {
    const char* ci = std::getenv("CI");
    if (ci && std::string(ci) == "true") FAIL() << "pcre2test is not installed (package pcre2-utils)";
    GTEST_SKIP() << "pcre2test is not installed";
  }
  testing::TempFolder folder;
  const std::string in = folder / "cases.in";
  const std::string out = folder / "cases.out";
  {
    std::ofstream f(in, std::ios::binary);
    for (const Case& c : kCases) {
      f << '/' << c.pattern << '/' << Modifiers(c.options) << '\n';
      f << "    " << Shown(c.subject) << "\\=notempty\n\n";
    }
  }
  ASSERT_EQ(std::system(("pcre2test -q '" + in + "' '" + out + "'").c_str()), 0);

  // Split pcre2test's report into one block of result lines per pattern.
  std::vector<std::vector<std::string>> theirs;
  std::ifstream report(out, std::ios::binary);
  for (std::string line; std::getline(report, line);) {
    line = RTrim(line);
    if (!line.empty() && line[0] == '/') {
      theirs.emplace_back();
    } else if (line.rfind("    ", 0) == 0 || line.empty() || theirs.empty()) {
      continue;  // the echoed subject (also after a failed pattern) or a blank line
    } else if (line.rfind("Failed: error ", 0) == 0) {
      theirs.back().assign(1, "Failed:" + line.substr(line.find(" at offset ")));
    } else {
      theirs.back().push_back(line);
    }
  }
  const auto& blocks = theirs;
  ASSERT_EQ(blocks.size(), std::size(kCases)) << "unexpected pcre2test report in " << out;
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    EXPECT_EQ(OurLines(kCases[i]), blocks[i]) << "pattern " << kCases[i].pattern;
  }

  // The public function walks the same matches.
  TRegStrings all;
  MatList(kCases[0].subject, kCases[0].pattern, 0, -1, 1, {}, all);
  EXPECT_EQ(all, (TRegStrings{"12中", "3"}));
}

}  // namespace
}  // namespace quillo
