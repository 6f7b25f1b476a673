#pragma once
// Numbers of pre-printed waybill forms. A waybill number is prefix + running
// part + suffix; for several couriers consecutive forms do not carry
// consecutive numbers, so the next running part follows the courier's rule.
// The data module's TDataModule1::GetNextYDHStart forwards to GetNextYDHStart.
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillo {

// The eight-digit EMS serial is used up: there is no next number in the range.
class ENumberRangeUsedUp : public std::runtime_error {
 public:
  explicit ENumberRangeUsedUp(const std::string& message) : std::runtime_error(message) {}
};

// The running part of the form after prefix + number + suffix of the given
// courier (compared exactly). Raises EConvertError when the characters the
// rule reads are not digits, ENumberRangeUsedUp past EMS serial 99999999.
std::string GetNextYDHStart(std::string_view prefix, std::string_view number,
                            std::string_view suffix, std::string_view courier);

// UPU S10 check digit of an eight-digit serial.
char S10CheckDigit(std::string_view serial8);

// The string plus one with carry: "0199" -> "0200", "999" -> "000",
// and a non-digit simply steps to the next character.
std::string NextDigitString(std::string_view digits);

// The number plus one, zero-padded to the old length ("000199" -> "000200",
// "999" -> "1000"); text that is not a number counts as 0.
std::string NextPaddedNumber(std::string_view text);

// The next 顺丰 number (twelve digits, the last a check digit).
std::string NextSfNumber(std::string_view number);

// The next 宅急送A / 全一 number (the last digit a check digit 0 to 6).
std::string NextZjsNumber(std::string_view number);

}  // namespace quillo
