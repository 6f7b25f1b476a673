#include <gtest/gtest.h>

#include <random>

#include "core/text/WaybillNumbers.h"
#include "platform/text/ConvertError.h"

namespace quillo {
namespace {

// S10 validity computed here from the published weights, independent of the code.
bool ValidS10(const std::string& serialAndCheck) {
  static const int w[8] = {8, 6, 4, 2, 3, 5, 9, 7};
  int sum = 0;
  for (int i = 0; i < 8; ++i) sum += w[i] * (serialAndCheck[i] - '0');
  int c = 11 - sum % 11;
  c = c == 10 ? 0 : c == 11 ? 5 : c;
  return serialAndCheck[8] - '0' == c;
}

TEST(WaybillNumbers, S10CheckDigitMatchesThePublishedExampleAndItsSpecialRemainders) {
  EXPECT_EQ(S10CheckDigit("47312482"), '9');  // UPU S10 example
  EXPECT_EQ(S10CheckDigit("00000008"), '0');  // remainder 1
  EXPECT_EQ(S10CheckDigit("00000000"), '5');  // remainder 0
}

TEST(WaybillNumbers, EmsKindsAcrossBothLetterPlacements) {
  struct Case { const char* prefix; const char* number; const char* suffix; const char* courier; const char* next; };
  const Case cases[] = {
      {"EA", "473124829", "CN", "EMS", "473124832"},
      {"EA", "000000011", "CN", "EMS", "000000028"},
      {"ea", "000000075", "cn", "EMS", "000000080"},        // next serial 8: remainder 1, check 0
      {"", "EA473124829CN", "", "EMS", "EA473124832CN"},    // letters inside the running part
      {"", "EA473124829CN", "", "国内小包", "EA473124832CN"},
      {"", "EA473124829", "CN", "国内小包", "EA473124832"},
      {"EA", "473124829CN", "", "EMS经济", "473124832CN"},
      {"EA", "473124829CN", "", "EMS", "473124832CN"},       // EMS without a suffix
      {"", "EA099999999CN", "", "EMS", "EA100000003CN"},     // carry across the serial
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetNextYDHStart(c.prefix, c.number, c.suffix, c.courier), c.next) << c.courier << " " << c.prefix << c.number << c.suffix;
  }
}

TEST(WaybillNumbers, AnyValidS10NumberIsFollowedBySerialPlusOneWithAValidCheckDigit) {
  std::mt19937 rng(20261212);
  std::uniform_int_distribution<int> serials(0, 99999998), letters('A', 'Z');
  for (int i = 0; i < 2000; ++i) {
    char serial[9];
    std::snprintf(serial, sizeof serial, "%08d", serials(rng));
    const std::string running = std::string(serial) + S10CheckDigit(serial);
    const std::string head{static_cast<char>(letters(rng)), static_cast<char>(letters(rng))};
    const std::string foot{static_cast<char>(letters(rng)), static_cast<char>(letters(rng))};
    const std::string next = GetNextYDHStart(head, running, foot, "EMS");
    ASSERT_EQ(next.size(), 9u);
    EXPECT_EQ(std::stoi(next.substr(0, 8)), std::stoi(serial) + 1) << running;
    EXPECT_TRUE(ValidS10(next)) << next;
    EXPECT_EQ(GetNextYDHStart("", head + running + foot, "", "国内小包"), head + next + foot);
  }
}

TEST(WaybillNumbers, EmsSerialPastTheEndOfTheRangeIsRefused) {
  EXPECT_THROW(GetNextYDHStart("EA", "999999995", "CN", "EMS"), ENumberRangeUsedUp);
  EXPECT_THROW(GetNextYDHStart("", "EA999999995CN", "", "国内小包"), ENumberRangeUsedUp);
  EXPECT_THROW(GetNextYDHStart("EA", "12345X789", "CN", "EMS"), EConvertError);
  EXPECT_THROW(GetNextYDHStart("", "", "", "EMS经济"), EConvertError);
}

TEST(WaybillNumbers, SfNumbersFollowTheCheckDigitRule) {
  struct Case { const char* number; const char* next; };
  const Case cases[] = {
      {"123456789012", "123456789021"},   // d11 < 9: d11 + 1, check - 1
      {"123456789010", "123456789029"},   // check 0 becomes 9
      {"1234567890123", "123456789021"},  // characters after the twelfth are dropped
      {"123456789090", "123456789106"},   // d11 = 9, d10 = 0: +7
      {"123456782395", "123456782400"},   // d10 = 3: +6
      {"123456705691", "123456705706"},   // d10 = 6: +6
      {"123456711793", "123456711809"},   // d10 = 7: +7
      {"123456704997", "123456705000"},   // d10 = 9, d9 even: +4
      {"123456705997", "123456706009"},   // d10 = 9, d9 odd: +3
      {"999999999992", "000000000004"},   // carry through the whole head; d9 odd
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextSfNumber(c.number), c.next) << c.number;
    EXPECT_EQ(GetNextYDHStart("", c.number, "", "顺丰"), c.next) << c.number;
  }
  // With a prefix the rule reads prefix + number, and Next is the running part alone.
  EXPECT_EQ(GetNextYDHStart("1234", "56789012", "", "顺丰"), "56789021");
  for (const char* bad : {"12345678901", "1234567X9012", "", "12345678901a"}) {
    EXPECT_THROW(GetNextYDHStart("", bad, "", "顺丰"), EConvertError) << bad;
  }
}

TEST(WaybillNumbers, ZjsAndOtherCouriers) {
  struct Case { const char* number; const char* courier; const char* next; };
  const Case cases[] = {
      {"12345676", "宅急送A", "12345680"},  // check 6 wraps to 0, the rest goes up
      {"12345672", "宅急送A", "12345683"},  // check 2 becomes 3, the rest goes up
      {"00999996", "全一", "01000000"},
      {"000199", "中通", "000200"},          // zero padding kept
      {"999", "圆通", "1000"},               // grows by a digit
      {"0", "", "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetNextYDHStart("", c.number, "", c.courier), c.next) << c.number;
  }
  EXPECT_EQ(GetNextYDHStart("ZJ", "12345672", "X", "宅急送A"), "12345683");
  for (const char* bad : {"", "12a", "-5", "9223372036854775807"}) {
    EXPECT_THROW(GetNextYDHStart("", bad, "", "申通"), EConvertError) << bad;
  }
  EXPECT_THROW(GetNextYDHStart("", "1234567A", "", "全一"), EConvertError);
  EXPECT_THROW(GetNextYDHStart("", "", "", "宅急送A"), EConvertError);
}

TEST(WaybillNumbers, DigitStringAndPaddedNumberHelpers) {
  EXPECT_EQ(NextDigitString("0199"), "0200");
  EXPECT_EQ(NextDigitString("999"), "000");
  EXPECT_EQ(NextDigitString("A9"), "B0");
  EXPECT_EQ(NextPaddedNumber("0099"), "0100");
  EXPECT_EQ(NextPaddedNumber("abc"), "001");  // not a number counts as 0
  EXPECT_EQ(NextPaddedNumber(""), "1");
}

}  // namespace
}  // namespace quillo
