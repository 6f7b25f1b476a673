// GBK texts read as UTF-8: the table of double-byte characters gives what
// the converter gives, for every pair, inside texts, and for bytes that are
// not GBK (which go through the converter whole).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

std::string Hex(const std::string& s) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) out += {digits[c >> 4], digits[c & 15], ' '};
  return out;
}

TEST(GbkTable, GbkReadsAsTheConverterReadsIt) {
  // Every lead and trail byte, alone, between ASCII and after another pair.
  for (int lead = 0x80; lead <= 0xFF; ++lead)
    for (int trail = 0x00; trail <= 0xFF; ++trail) {
      const std::string pair{char(lead), char(trail)};
      for (const std::string& text : {pair, "a" + pair + "b", "\xD5\xC5" + pair, pair + "\xC8\xFD"})
        ASSERT_EQ(Hex(GbkToUtf8(text)), Hex(GbkToUtf8ThroughConverter(text))) << Hex(text);
    }
  // Random texts, mostly pairs, some bytes that are not GBK, lone leads at the end.
  uint64_t seed = 7;
  auto next = [&] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = int(next() % 40);
    for (int i = 0; i < length; ++i) {
      const unsigned pick = unsigned(next() >> 33);
      if (pick % 4 == 0) text += char('A' + pick % 26);
      else if (pick % 4 == 1) text += char(0x80 + pick % 128);
      else text += {char(0xB0 + pick % 0x48), char(0xA1 + (pick >> 8) % 0x5E)};
    }
    ASSERT_EQ(Hex(GbkToUtf8(text)), Hex(GbkToUtf8ThroughConverter(text))) << Hex(text);
  }
  EXPECT_EQ(GbkToUtf8("\xD5\xC5\xC8\xFD 12"), "张三 12");
}

}  // namespace
}  // namespace quillo
