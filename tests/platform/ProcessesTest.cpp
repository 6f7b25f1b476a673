#include <gtest/gtest.h>

#include "platform/ports/Processes.h"

namespace quillo {
namespace {

TEST(Processes, SplitsCommandLinesByThePlatformsQuotingRules) {
  using Args = std::vector<std::string>;
  struct Case { const char* line; Args args; };
  const Case cases[] = {
      {"regsvr32.exe /s \"C:\\Windows\\midas.dll\"", {"regsvr32.exe", "/s", "C:\\Windows\\midas.dll"}},
      {"  a   b\tc  ", {"a", "b", "c"}},
      {"\"two words\" x", {"two words", "x"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"a\\\"b", {"a\"b"}},            // \" is a literal quote
      {"a\\\\\"b c\"", {"a\\b c"}},     // \\" is a backslash, then the quote groups
      {"a\\b\\\\c", {"a\\b\\\\c"}},     // backslashes not before a quote stay
      {"x; rm -rf /", {"x;", "rm", "-rf", "/"}},  // no shell: ";" is plain text
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(Processes, StartFailuresAreReportedAtOnce) {
  EXPECT_EQ(RunProcessAndWait({}), -1);
  EXPECT_EQ(RunProcessAndWait({"/no/such/program"}), -1);
  EXPECT_FALSE(StartProcess({"/no/such/program"}));
  EXPECT_EQ(RunProcessAndWait({"sh", "-c", "exit 5"}), 5);
}

}  // namespace
}  // namespace quillo
