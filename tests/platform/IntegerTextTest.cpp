/*
 * Checks the 32-bit and 64-bit text-to-integer readers against accepted and rejected texts,
 * covering leading blanks, signs, the "$", "0x" and "x" hex prefixes and the range limits. It also
 * checks that a failed strict read raises EConvertError, with the text quoted in the message.
 */
#include <gtest/gtest.h>

#include "platform/text/ConvertError.h"
#include "platform/text/IntegerText.h"

namespace quillo {
namespace {

TEST(IntegerText, ReadsAsThePlatformsStrToInt) {
  struct Case { const char* text; bool ok; std::int32_t value; };
  // Hex texts read as 32 unsigned bits, so "$FFFFFFFF" wraps to -1 while "$100000000" fails. A
  // leading blank is accepted, but a trailing one is not.
  const Case cases[] = {
      {"0", true, 0},          {"  42", true, 42},        {"+7", true, 7},
      {"-2147483648", true, INT32_MIN},                   {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0}, {"$1F", true, 31},        {"0x1f", true, 31},
      {"x10", true, 16},       {"$FFFFFFFF", true, -1},   {"$100000000", false, 0},
      {"", false, 0},          {" ", false, 0},           {"-", false, 0},
      {"12 ", false, 0},       {"1.5", false, 0},         {"abc", false, 0},
      {"$", false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t v = 0;
    EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
    // StrToIntDef must agree with TryStrToInt, giving -99 exactly where the try fails.
    EXPECT_EQ(StrToIntDef(c.text, -99), c.ok ? c.value : -99) << c.text;
  }
}

TEST(IntegerText, SixtyFourBitAndTheConversionError) {
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
  try {
    StrToInt64("12a");
    FAIL() << "no error raised";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
  }
}

}  // namespace
}  // namespace quillo
