/*
 * Converts values and text for the rest of the program: decimal rounding done on a value's printed
 * digits, day-count date-times to ISO date text, splitting text, list lookup with a default, and
 * decoding numeric character references through the GBK codec. Date-times go through Decode, which
 * splits off the time of day and hands the day count to CivilFromDays. DatePart then formats the
 * date. No state is shared between the functions.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "core/text/qmvfun.h"
#include "platform/text/IntegerText.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

constexpr std::int64_t kMsPerDay = 86400000;

struct CivilTime {
  std::int64_t year;
  unsigned month, day, hour, minute, second;
};

// Civil date of a day count from 1970-01-01 (proleptic Gregorian calendar).
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  // The shift counts days from 0000-03-01, so a leap day falls at the end of a year. For z=0 the
  // steps give era 4, doe 135080, yoe 369, doy 306 and mp 10, which is 1970-01-01.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // Years run from March here, so January and February are counted in the next civil year.
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

// Days count toward zero and the time of day is the fraction's size, so
// -1.25 is 1899-12-29 06:00, as the platform decodes date-times.
CivilTime Decode(double dateTime) {
  CivilTime t{1899, 12, 30, 0, 0, 0};
  // Non-finite or out-of-range values keep day 0, which is 1899-12-30 00:00:00.
  if (!std::isfinite(dateTime) || std::fabs(dateTime) > 3.0e6) return t;
  double whole = std::trunc(dateTime);
  std::int64_t days = static_cast<std::int64_t>(whole);
  std::int64_t ms = std::llround(std::fabs(dateTime - whole) * kMsPerDay);
  if (ms >= kMsPerDay) {  // rounding reached midnight
    ms -= kMsPerDay;
    // For example, 0.99999999999 rounds up to a whole day and becomes 1899-12-31 00:00:00.
    days += dateTime >= 0 ? 1 : -1;
  }
  // 25569 is the day count of 1970-01-01 from the day-0 date 1899-12-30.
  CivilFromDays(days - 25569, t.year, t.month, t.day);
  std::int64_t seconds = ms / 1000;
  t.hour = static_cast<unsigned>(seconds / 3600);
  t.minute = static_cast<unsigned>(seconds / 60 % 60);
  t.second = static_cast<unsigned>(seconds % 60);
  return t;
}

std::string DatePart(const CivilTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(t.year), t.month, t.day);
  return buf;
}

// A 16-bit code unit as program text; one GBK cannot hold becomes "?".
std::string CharOfCodeUnit(unsigned unit) {
  if (unit == 0) return {};
  if (unit >= 0xD800 && unit <= 0xDFFF) return "?";
  std::string utf8;
  if (unit < 0x80) {
    utf8 += static_cast<char>(unit);
  } else if (unit < 0x800) {
    utf8 += static_cast<char>(0xC0 | (unit >> 6));
    utf8 += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    utf8 += static_cast<char>(0xE0 | (unit >> 12));
    utf8 += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (unit & 0x3F));
  }
  // The character is kept only if encoding it to GBK and back gives the same UTF-8.
  return GbkToUtf8(Utf8ToGbk(utf8)) == utf8 ? utf8 : "?";
}

}  // namespace

// Rounds half away from zero on the value's 15-significant-digit decimal text, not in binary
// arithmetic. Negative digits count as 0. For example, -2.5 with 0 digits gives -3.
double RoundDecimals(int digits, double x) {
  if (!std::isfinite(x)) return x;
  if (digits < 0) digits = 0;
  // The value as its 15-significant-digit text: d.dddddddddddddde±X.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", x);
  const bool negative = buf[0] == '-';
  const char* p = buf + (negative ? 1 : 0);
  std::string mantissa;
  mantissa += p[0];
  mantissa.append(p + 2, 14);
  const int exponent = std::atoi(p + 17);
  // Digits to keep: those above 10^-digits.
  const long keep = static_cast<long>(exponent) + 1 + digits;
  // There is nothing to cut, so the value comes back as its 15-digit text reads.
  if (keep >= 15) return std::strtod(buf, nullptr);
  if (keep < 0) return negative ? -0.0 : 0.0;
  std::string kept = mantissa.substr(0, static_cast<std::size_t>(keep));
  int scale = exponent + 1;  // value = 0.kept × 10^scale
  // Example: 9.996 with 2 digits keeps "999" and the next digit is 6, so the carry makes "1000"
  // with scale 2, giving 10. With 2.4 and 0 digits there is no carry: 0.2e1 = 2.
  if (mantissa[static_cast<std::size_t>(keep)] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++kept[static_cast<std::size_t>(i)];
    } else {
      kept.insert(kept.begin(), '1');
      ++scale;
    }
  }
  // This happens when keep is 0 and the first digit is below 5, as with 0.4 and 0 digits; 0.6
  // instead gives 1.
  if (kept.empty()) return negative ? -0.0 : 0.0;
  std::string text = std::string(negative ? "-" : "") + "0." + kept + "e" + std::to_string(scale);
  return std::strtod(text.c_str(), nullptr);
}

std::string DateToText(double dateTime) { return DatePart(Decode(dateTime)); }

std::string DateTimeToText(double dateTime) {
  const CivilTime t = Decode(dateTime);
  char buf[16];
  std::snprintf(buf, sizeof buf, " %02u:%02u:%02u", t.hour, t.minute, t.second);
  return DatePart(t) + buf;
}

// Only pieces followed by the separator are returned: "a,b,c" split on "," gives "a" and "b". An
// empty separator gives an empty list.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator) {
  std::vector<std::string> list;
  if (separator.empty()) return list;
  std::size_t at;
  while ((at = text.find(separator)) != std::string_view::npos) {
    list.emplace_back(text.substr(0, at));
    text.remove_prefix(at + separator.size());
  }
  return list;
}

std::string ListItemOrDefault(const std::vector<std::string>& list, int index,
                              std::string_view defaultValue) {
  // A negative index throws; any index past the end returns the default.
  if (index < 0) throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  if (static_cast<std::size_t>(index) < list.size()) return list[static_cast<std::size_t>(index)];
  return std::string(defaultValue);
}

// Every ";" is consumed. A piece holding "&#" keeps its text before the reference and turns a
// parsed number into one character from its low 16 bits, so 65601 gives "A". An unparsable number
// stays as written, without the "&#". So "x&#65;y" becomes "xAy" and "a;b" becomes "ab".
std::string DecodeHtmlEntities(std::string_view text) {
  if (text.find(';') == std::string_view::npos) return std::string(text);
  std::string result;
  std::size_t semicolon;
  while ((semicolon = text.find(';')) != std::string_view::npos) {
    std::string_view piece = text.substr(0, semicolon);
    text.remove_prefix(semicolon + 1);
    std::size_t ref = piece.find("&#");
    if (ref == std::string_view::npos) {
      result += piece;
      continue;
    }
    result += piece.substr(0, ref);
    std::string_view code = piece.substr(ref + 2);
    std::int32_t value = 0;
    if (TryStrToInt(code, value)) {
      result += CharOfCodeUnit(static_cast<std::uint32_t>(value) & 0xFFFF);
    } else {
      result += code;
    }
  }
  result += text;
  return result;
}

}  // namespace quillo
