/*
 * Tests the reversible text scrambling: the scramble calls take a key and a random source for a
 * start byte and write two hex digits for it plus two per input byte, and the unscramble calls
 * reverse them. Fixed vectors pin exact outputs, shuffled byte strings check round trips under
 * each key and seed, and malformed hex must give an empty result, not an exception.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/text/TextScrambling.h"

namespace quillo {
namespace {

// The source returns the same start byte on every call, so the output is repeatable.
ScrambleRandom Fixed(std::uint8_t start) {
  return [start] { return start; };
}

TEST(TextScrambling, KnownVectors) {
  struct Case { const char* text; const char* key; std::uint8_t start; const char* scrambled; };
  const Case cases[] = {
      {"A", "415283", 0x00, "0075"},
      {"AB", "938257", 0x10, "106899"},
      {"快", "938257", 0x20, "20E6E0"},       // GBK BF EC
      {"ab", "", 0x00, "0037CF"},             // empty key: only "V" of the built-in key
      {"ab", "Vudod Izude", 0x00, "0037EC"},  // the full built-in key differs
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncryptText(c.text, c.key, Fixed(c.start)), c.scrambled) << c.text << "/" << c.key;
    EXPECT_EQ(DecryptText(c.scrambled, c.key), c.text) << c.scrambled;
  }
  EXPECT_EQ(DecryptText("0037cf", ""), "ab");  // lower-case digits read too
  EXPECT_NE(DecryptText("0037CF", "Vudod Izude"), "ab");
}

TEST(TextScrambling, EveryByteRoundTripsUnderEveryKeyAndSeed) {
  std::string bytes;
  // Only bytes 1 to 254 are used; byte 255 is checked on its own below.
  for (int b = 1; b <= 254; ++b) bytes += static_cast<char>(b);
  for (std::string_view key : {kCourierAccountKey, kSmsAccountKey, kPlugInClientKey,
                               std::string_view{}, std::string_view{"k"}}) {
    for (unsigned seed : {1u, 2u, 3u, 42u, 2026u}) {
      std::mt19937 rng(seed);
      std::string text = bytes;
      std::shuffle(text.begin(), text.end(), rng);
      const ScrambleRandom random = [&rng] { return static_cast<std::uint8_t>(rng()); };
      const std::string scrambled = ScrambleBytes(text, key, random);
      // The length rule, for example 254 bytes giving 2 + 508 = 510 digits.
      ASSERT_EQ(scrambled.size(), 2 + 2 * text.size());
      EXPECT_EQ(UnscrambleBytes(scrambled, key), text) << "key " << key << " seed " << seed;
    }
  }
  // Byte 255 comes back as 255 after any running value but FF.
  for (int start = 0; start < 255; ++start) {
    const std::string scrambled = ScrambleBytes("\xFF", "415283", Fixed(static_cast<std::uint8_t>(start)));
    EXPECT_EQ(UnscrambleBytes(scrambled, "415283"), "\xFF") << start;
  }
}

TEST(TextScrambling, RandomStartMakesEachStoredValueDifferent) {
  const std::string a = EncryptText("密码123", kSmsAccountKey, Fixed(0x01));
  const std::string b = EncryptText("密码123", kSmsAccountKey, Fixed(0xC8));
  // The first two digits come from the start byte, so different starts store different texts for
  // the same input.
  EXPECT_NE(a.substr(0, 2), b.substr(0, 2));
  EXPECT_EQ(DecryptText(a, kSmsAccountKey), "密码123");
  EXPECT_EQ(DecryptText(b, kSmsAccountKey), "密码123");
  // The default source works without injection.
  EXPECT_EQ(DecryptText(EncryptText("账号", kCourierAccountKey), kCourierAccountKey), "账号");
}

TEST(TextScrambling, InvalidTextsGiveEmptyResultsWithoutRaising) {
  // Empty input gives empty text rather than a lone start value.
  EXPECT_EQ(EncryptText("", "415283"), "");
  // The bad texts cover empty, too short, odd length, non-hex characters and trailing bytes.
  for (const char* bad : {"", "AB", "0G12", "00 1", "0075x", "007", "ZZ75", "0075\xE5\xBF\xAB"}) {
    EXPECT_NO_THROW(EXPECT_EQ(DecryptText(bad, "415283"), "") << bad);
  }
}

TEST(TextScrambling, AnyTextOfTwoPlusTwoNDigitsGivesNBytes) {
  std::mt19937 rng(7);
  const char* digits = "0123456789ABCDEFabcdef";
  for (std::size_t n = 1; n < 40; ++n) {
    std::string text;
    // Digits come from both hex cases, so any text of length 2 + 2n unscrambles to n bytes,
    // whatever it holds.
    for (std::size_t i = 0; i < 2 + 2 * n; ++i) text += digits[rng() % 22];
    EXPECT_EQ(UnscrambleBytes(text, "938257").size(), n) << text;
  }
}

}  // namespace
}  // namespace quillo
