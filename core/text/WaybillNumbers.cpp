/*
 * Works out the next running part of a waybill number for each courier. EMS kinds step an
 * eight-digit S10 serial and recompute its check digit. 顺丰 and 宅急送A/全一 step the digits before a
 * check digit by their own rules. Any other courier adds one with zero padding, and every digit
 * read raises the conversion error on a non-digit.
 */
#include "core/text/WaybillNumbers.h"

#include <cstdint>

#include "platform/text/ConvertError.h"

namespace quillo {
namespace {

// 1-based substring that stops at the end of the text, as the platform's Copy.
std::string_view Copy(std::string_view s, std::size_t from1, std::size_t count) {
  if (from1 == 0 || from1 > s.size()) return {};
  return s.substr(from1 - 1, count);
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Digits only, within 64 bits; anything else is the conversion error.
std::int64_t ReadDigits(std::string_view s) {
  if (!AllDigits(s) || s.size() > 19) RaiseInvalidInteger(std::string(s));
  std::uint64_t v = 0;
  for (char c : s) v = v * 10 + static_cast<unsigned>(c - '0');
  // Nineteen digits stay below 2^64, so the unsigned sum cannot wrap before this check.
  if (v > static_cast<std::uint64_t>(INT64_MAX)) RaiseInvalidInteger(std::string(s));
  return static_cast<std::int64_t>(v);
}

int ReadDigit(std::string_view whole, std::size_t position1) {
  std::string_view d = Copy(whole, position1, 1);
  return static_cast<int>(ReadDigits(d));
}

std::string PadLeft(std::string digits, std::size_t width) {
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string DropEnds(std::string_view t, std::size_t front, std::size_t back) {
  if (front + back >= t.size()) return {};
  return std::string(t.substr(front, t.size() - front - back));
}

// Characters 1-2 of the whole number + the next serial + its check digit.
std::string NextS10Core(std::string_view whole) {
  // Example: "EA123456785CN" reads serial 12345678 from positions 3 to 10 and gives "EA12345679"
  // plus its check digit "9".
  const std::int64_t serial = ReadDigits(Copy(whole, 3, 8)) + 1;
  if (serial > 99999999) {
    throw ENumberRangeUsedUp("运单号号段已用完: " + std::string(whole));
  }
  std::string padded = PadLeft(std::to_string(serial), 8);
  return std::string(Copy(whole, 1, 2)) + padded + S10CheckDigit(padded);
}

}  // namespace

char S10CheckDigit(std::string_view serial8) {
  static constexpr int kWeights[8] = {8, 6, 4, 2, 3, 5, 9, 7};
  int sum = 0;
  for (std::size_t i = 0; i < 8 && i < serial8.size(); ++i) sum += kWeights[i] * (serial8[i] - '0');
  // Example: "12345678" sums to 204, and 204 % 11 is 6, so 11 - 6 gives 5; remainders 1 and 0 map
  // to 0 and 5.
  int c = 11 - sum % 11;
  if (c == 10) c = 0;
  if (c == 11) c = 5;
  return static_cast<char>('0' + c);
}

std::string NextDigitString(std::string_view digits) {
  std::string s(digits);
  // Steps from the last character: "0199" turns both 9s to 0 and the 1 to 2, and an all-9 string
  // becomes all zeros.
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] != '9') {
      ++s[i];
      return s;
    }
    s[i] = '0';
  }
  return s;
}

std::string NextPaddedNumber(std::string_view text) {
  std::int64_t n = 0;
  if (AllDigits(text) && text.size() <= 18) n = ReadDigits(text);
  return PadLeft(std::to_string(n + 1), text.size());
}

std::string NextSfNumber(std::string_view number) {
  // Reading positions 8 to 12 first also refuses numbers shorter than twelve.
  ReadDigit(number, 8);
  const int d9 = ReadDigit(number, 9);
  const int d10 = ReadDigit(number, 10);
  const int d11 = ReadDigit(number, 11);
  const int d12 = ReadDigit(number, 12);
  std::string head(Copy(number, 1, 10));
  // t is d12 - 1 modulo 10. Example: "123456789015" has d11 1 and d12 5, giving "1234567890" + "2"
  // + "4".
  const int t = (d12 + 9) % 10;
  if (d11 < 9) return head + static_cast<char>('0' + d11 + 1) + static_cast<char>('0' + t);
  int add = 7;
  if (d10 == 3 || d10 == 6) add = 6;
  if (d10 == 9) add = (d9 % 2 == 0) ? 4 : 3;
  // Once d11 is 9, the first ten characters carry and position 11 resets to 0. The last digit then
  // adds 7, or 6, 4 or 3 depending on d10 and d9's parity.
  return NextDigitString(head) + "0" + static_cast<char>('0' + (t + add) % 10);
}

std::string NextZjsNumber(std::string_view number) {
  // Empty text goes to ReadDigits so that it raises the conversion error; otherwise the last
  // character is the check digit.
  const int c = number.empty() ? static_cast<int>(ReadDigits(number))
                               : ReadDigit(number, number.size());
  std::string_view rest = number.substr(0, number.size() - 1);
  // Example: "0012343" steps "001234" to "001235" and check 3 to 4; a check of 6 wraps to 0.
  return NextPaddedNumber(rest) + std::to_string(c == 6 ? 0 : c + 1);
}

std::string GetNextYDHStart(std::string_view prefix, std::string_view number,
                            std::string_view suffix, std::string_view courier) {
  const std::string whole = std::string(prefix) + std::string(number) + std::string(suffix);
  if (courier == "EMS" && !prefix.empty() && !suffix.empty()) {
    // Only the prefix's length is cut from the eleven characters, and no suffix is added.
    return DropEnds(NextS10Core(whole), prefix.size(), 0);
  }
  if (courier == "EMS" || courier == "国内小包" || courier == "EMS经济") {
    // Positions 12 and 13 of the old number are carried over, so "EA123456785CN" gives
    // "EA123456799CN".
    const std::string t = NextS10Core(whole) + std::string(Copy(whole, 12, 2));
    return DropEnds(t, prefix.size(), suffix.size());
  }
  // Next is only the running part, as the callers put prefix and suffix
  // around it again. The 顺丰 rule reads digit positions of the number with
  // its prefix; the 宅急送 rule needs only the running part.
  if (courier == "顺丰") {
    return DropEnds(NextSfNumber(std::string(prefix) + std::string(number)), prefix.size(), 0);
  }
  if (courier == "宅急送A" || courier == "全一") return NextZjsNumber(number);
  const std::int64_t n = ReadDigits(number);
  if (n == INT64_MAX) RaiseInvalidInteger(std::string(number));
  return PadLeft(std::to_string(n + 1), number.size());
}

}  // namespace quillo
