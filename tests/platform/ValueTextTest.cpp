// Number texts, variants and memory streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/text/ConvertError.h"
#include "platform/text/NumberText.h"
#include "platform/files/Stream.h"
#include "platform/data/Variant.h"

namespace quillo {
namespace {

TEST(NumberText, ShortestFloatText) {
  struct Case {
    double value;
    const char* text;
  };
  // The form switches to an exponent at 16 digits (123456789012345 stays plain, 1e15 becomes
  // "1E15") and below 0.0001 ("1E-5"). The E is upper case, with no plus sign and no leading zeros
  // in the exponent.
  for (Case c : {Case{0, "0"}, Case{1, "1"}, Case{-2.5, "-2.5"}, Case{0.1, "0.1"}, Case{1.0 / 3, "0.333333333333333"},
                 Case{123456789012345.0, "123456789012345"}, Case{1e15, "1E15"}, Case{1e20, "1E20"},
                 Case{0.0001, "0.0001"}, Case{0.00001, "1E-5"}, Case{1.5e-7, "1.5E-7"}, Case{99.95, "99.95"}}) {
    EXPECT_EQ(FloatToStr(c.value), c.text);
  }
}

// Without an exponent the text is printf's 15 significant digits exactly,
// rounding ties and long fractions included (money amounts, weights).
TEST(NumberText, FloatTextHasPrintfsFifteenDigits) {
  // A fixed seed and a 64-bit linear congruential step give the same 2000 values on every run, so
  // a failure repeats.
  uint64_t seed = 12345;
  auto next = [&] { return seed = seed * 6364136223846793005ULL + 1442695040888963407ULL; };
  std::vector<double> values = {0.1234567890123455, 2.675, 1.005, 1234.5678, 0.30000000000000004, 999999999999999.9,
                                -0.000123456789012345};
  for (int i = 0; i < 2000; ++i) {
    // The top 53 bits of the step scaled by 2^-53 give a mantissa in [0, 1).
    const double mantissa = double(next() >> 11) / double(1ULL << 53);
    // Odd indices are negative. next() % 19 - 4 picks a power of ten from 10^-4 to 10^14, so most
    // values print without an exponent.
    values.push_back((i % 2 ? -1 : 1) * mantissa * std::pow(10.0, int(next() % 19) - 4));
  }
  for (double v : values) {
    // A zero mantissa is skipped.
    if (v == 0) continue;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%.15g", v);
    // Values that printf writes with an exponent are left out, because FloatToStr writes its own
    // form for those (for example "1E-5").
    if (std::string_view(expected).find('e') != std::string_view::npos) continue;
    EXPECT_EQ(FloatToStr(v), expected) << v;
  }
}

TEST(NumberText, ReadsNumbersAndRefusesTheRest) {
  EXPECT_EQ(StrToInt(" 42"), 42);
  // Leading blanks are accepted but trailing ones are not, so " 42" reads while "42 " throws.
  EXPECT_THROW(StrToInt("42 "), EConvertError);
  EXPECT_EQ(StrToInt("-7"), -7);
  EXPECT_EQ(StrToInt64("9000000000"), 9000000000LL);
  EXPECT_DOUBLE_EQ(StrToFloat("1.5E3"), 1500);
  EXPECT_DOUBLE_EQ(StrToFloat("-.5"), -0.5);
  // "2147483648" is one past the largest int32_t, so it must fail as an overflow rather than wrap
  // around.
  for (const char* bad : {"", "12a", "1 2", "0x1G", "2147483648"}) {
    int32_t v;
    EXPECT_FALSE(TryStrToInt(bad, v)) << bad;
  }
  // Infinity and NaN words are refused, and so is a comma as the decimal mark.
  for (const char* bad : {"", "abc", "1.2.3", "inf", "nan", "1,5"}) {
    double v;
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
  }
  try {
    StrToInt("z1");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'z1' is not a valid integer value");
  }
}

TEST(Variant, ConvertsBetweenKinds) {
  EXPECT_TRUE(Variant().IsEmpty());
  EXPECT_TRUE(Variant::Null().IsNull());
  EXPECT_TRUE(Variant::Null().IsClear());
  EXPECT_EQ(Variant::Null().ToString(), "");
  // Null reads as "" for text but has no number, so ToInt64 throws.
  EXPECT_THROW(Variant::Null().ToInt64(), EConvertError);

  EXPECT_EQ(Variant(5).ToString(), "5");
  EXPECT_EQ(Variant(2.5).ToString(), "2.5");
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant("12").ToInt64(), 12);
  EXPECT_EQ(Variant("2.5").ToInt64(), 2);  // rounds half to even
  // 3.5 goes up to 4 while 2.5 goes down to 2: both land on the even neighbour.
  EXPECT_EQ(Variant(3.5).ToInt64(), 4);
  EXPECT_THROW(Variant("abc").ToDouble(), EConvertError);
  EXPECT_TRUE(Variant("TRUE").ToBool());
  EXPECT_FALSE(Variant(0).ToBool());
  EXPECT_EQ(Variant::FromDateTime(EncodeDate(2013, 5, 6)).ToString(), "2013-05-06");
  EXPECT_EQ(Variant("2013-05-06").ToDateTime(), EncodeDate(2013, 5, 6));

  // Numbers compare by value across integer and double, but a number never equals the string of
  // its digits, and Empty is not Null.
  EXPECT_EQ(Variant(2), Variant(2.0));
  EXPECT_FALSE(Variant(2) == Variant("2"));
  EXPECT_FALSE(Variant() == Variant::Null());
  Variant keys = VarArrayOf({1, "a"});
  ASSERT_TRUE(keys.IsArray());
  EXPECT_EQ(keys.Items().size(), 2u);
  EXPECT_EQ(keys.Items()[1].ToString(), "a");
}

TEST(MemoryStream, ReadsWritesSeeksAndCopies) {
  TMemoryStream s;
  s.WriteString("hello");
  EXPECT_EQ(s.Size(), 5);
  EXPECT_EQ(s.Position(), 5);
  s.SetPosition(1);
  char buf[3];
  s.ReadBuffer(buf, 3);
  EXPECT_EQ(std::string(buf, 3), "ell");
  EXPECT_THROW(s.ReadBuffer(buf, 3), EStreamError);  // only one byte is left
  // From the end of the 5-byte stream, -2 puts the position at 3, leaving "lo".
  s.Seek(-2, TSeekOrigin::soEnd);
  EXPECT_EQ(s.ReadAll(), "lo");
  EXPECT_EQ(s.Seek(-1, TSeekOrigin::soBeginning), 0);  // never before the start

  // The position becomes 7 on a 5-byte stream, so writing "!" there makes the size 8, with bytes 5
  // and 6 zero.
  s.Seek(2, TSeekOrigin::soEnd);  // writing past the end fills the gap with zeros
  s.WriteString("!");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.Size())),
            std::string("hello\0\0!", 8));

  TMemoryStream copy;
  // s stands at its end (8), yet the copy gets all 8 bytes and starts at position 0.
  copy.LoadFromStream(s);
  EXPECT_EQ(copy.Size(), 8);
  EXPECT_EQ(copy.Position(), 0);
  // Shrinking below the position (8) pulls the position back to the new size, 2.
  s.SetSize(2);
  EXPECT_EQ(s.Position(), 2);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadAll(), "he");
}

}  // namespace
}  // namespace quillo
