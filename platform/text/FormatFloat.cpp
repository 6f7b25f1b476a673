/*
 * Formats a double through a picture string. Sections splits the format at unquoted semicolons,
 * and Parse turns one section into a Picture of digit counts and literal text. Render then rounds
 * the value through ToFixed and lays out the digits, grouping, exponent and decimal separator.
 * ToFixed rounds half away from zero on the 15 significant digits that printf gives, working on
 * decimal digit strings. FormatFloat picks a section by sign and by whether the value rounds to
 * zero, and adds the minus itself, because Render prints magnitudes only.
 */
#include "platform/text/FormatFloat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/text/DateTime.h"
#include "platform/text/NumberText.h"

namespace quillo {
namespace {

// |value| rounded to `decimals` places, as integer digits and fraction digits.
struct Fixed {
  std::string integer;   // no leading zeros; "" for zero
  std::string fraction;  // exactly `decimals` digits
  bool IsZero() const { return integer.find_first_not_of('0') == std::string::npos && fraction.find_first_not_of('0') == std::string::npos; }
};

// Worked example: 1.005 with 2 decimals prints as digits "100500000000000" and exp 0, so keep is 3
// and d is 1,0,0. The next digit '5' rounds that to 1,0,1, giving integer "1" and fraction "01". A
// run of 9s carries left and can add a leading 1.
Fixed ToFixed(double value, int decimals) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
  std::string digits;
  for (const char* p = buf; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const int exp = std::atoi(std::strchr(buf, 'e') + 1);
  // digits[i] has weight 10^(exp - i); keep those with weight >= 10^-decimals.
  const int keep = exp + 1 + decimals;
  std::vector<int> d;
  if (keep > 0) {
    for (int i = 0; i < keep; ++i) d.push_back(i < int(digits.size()) ? digits[i] - '0' : 0);
    if (keep < int(digits.size()) && digits[keep] >= '5') {
      int i = keep - 1;
      while (i >= 0 && d[i] == 9) d[i--] = 0;
      if (i >= 0) ++d[i];
      else d.insert(d.begin(), 1);
    }
  } else if (keep == 0 && digits[0] >= '5') {
    d.push_back(1);  // rounds up into the last kept place
  }
  // d holds the number times 10^decimals; split off the fraction.
  while (int(d.size()) < decimals + 1) d.insert(d.begin(), 0);
  Fixed f;
  for (size_t i = 0; i < d.size(); ++i) (i < d.size() - decimals ? f.integer : f.fraction) += char('0' + d[i]);
  const size_t first = f.integer.find_first_not_of('0');
  f.integer = first == std::string::npos ? "" : f.integer.substr(first);
  return f;
}

struct Picture {
  std::string prefix, suffix;
  int minInt = 0;       // '0's before the point, counted from the first '0'
  int minDec = 0;       // '0's after the point
  int maxDec = 0;       // '0's and '#'s after the point
  bool point = false;
  bool thousands = false;
  bool exponent = false;
  bool expPlus = false;  // E+: the sign always
  int expDigits = 0;
  char expChar = 'E';
};

// Splits "pos;neg;zero" outside quotes.
std::vector<std::string> Sections(std::string_view format) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : format) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

// The literal target moves to suffix at the first digit or point, and each later digit clears it,
// so only text after the last placeholder survives as suffix. In the integer part a '#' before the
// first '0' counts for nothing, while one after it counts like a '0'. A ',' before the point turns
// on grouping. Example: "#,##0.00" gives minInt 1, minDec 2, maxDec 2 and thousands.
Picture Parse(std::string_view s) {
  Picture p;
  bool seenDigit = false, seenZero = false;
  std::string* literal = &p.prefix;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'' || c == '"') {
      const size_t close = s.find(c, i + 1);
      const size_t end = close == std::string_view::npos ? s.size() : close;
      *literal += s.substr(i + 1, end - i - 1);
      i = end;
    } else if ((c == 'E' || c == 'e') && seenDigit && !p.exponent && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      p.exponent = true;
      p.expChar = c;
      p.expPlus = s[i + 1] == '+';
      for (i += 2; i < s.size() && s[i] == '0'; ++i) ++p.expDigits;
      --i;
      literal = &p.suffix;
    } else if ((c == '0' || c == '#') && !p.exponent) {
      seenDigit = true;
      literal = &p.suffix;
      p.suffix.clear();  // text between digits is dropped
      if (p.point) {
        ++p.maxDec;
        // minDec follows the last '0', so "0.0#0" still forces three decimals.
        if (c == '0') p.minDec = p.maxDec;
      } else if (c == '0' || seenZero) {
        seenZero = seenZero || c == '0';
        ++p.minInt;
      }
    } else if (c == '.' && !p.point && !p.exponent && (seenDigit || (i + 1 < s.size() && (s[i + 1] == '0' || s[i + 1] == '#')))) {
      p.point = true;
      seenDigit = true;
      literal = &p.suffix;
    } else if (c == ',' && !p.exponent && !p.point) {
      p.thousands = true;
    } else {
      *literal += c;
    }
  }
  return p;
}

// Inserts ',' before every third digit from the right, so "1234567" becomes "1,234,567". The later
// separator swap replaces only '.', so these commas stay.
std::string Group(const std::string& digits) {
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string Render(const Picture& p, double value) {
  std::string body;
  if (p.exponent) {
    int exp = 0;
    double mantissa = std::fabs(value);
    const int intDigits = std::max(1, p.minInt);
    // exp leaves intDigits digits before the point. For example, 12345 with "0.00E+00" gives
    // mantissa 1.2345 and body "1.23E+04". If rounding widens the integer part, as 9.996 rounding
    // to 10.00 does, exp moves up one and the mantissa becomes 1.00. Zero keeps exp 0.
    if (mantissa != 0) {
      exp = int(std::floor(std::log10(mantissa))) - (intDigits - 1);
      mantissa /= std::pow(10.0, exp);
      if (ToFixed(mantissa, p.maxDec).integer.size() > size_t(intDigits)) {
        ++exp;
        mantissa /= 10;
      }
    }
    Fixed f = ToFixed(mantissa, p.maxDec);
    while (int(f.fraction.size()) > p.minDec && f.fraction.back() == '0') f.fraction.pop_back();
    std::string integer = f.integer;
    while (int(integer.size()) < intDigits) integer.insert(integer.begin(), '0');
    std::string e = std::to_string(std::abs(exp));
    while (int(e.size()) < p.expDigits) e.insert(e.begin(), '0');
    body = integer + (f.fraction.empty() ? "" : "." + f.fraction) + p.expChar +
           (exp < 0 ? "-" : p.expPlus ? "+" : "") + e;
  } else {
    Fixed f = ToFixed(value, p.maxDec);
    while (int(f.fraction.size()) > p.minDec && f.fraction.back() == '0') f.fraction.pop_back();
    std::string integer = f.integer;
    while (int(integer.size()) < p.minInt) integer.insert(integer.begin(), '0');
    if (p.thousands) integer = Group(integer);
    body = integer + (f.fraction.empty() ? "" : "." + f.fraction);
  }
  // Only the point in the body takes the setting's separator; prefix and suffix text stay as
  // written.
  const char sep = FormatSettings().DecimalSeparator;
  if (sep != '.')
    for (char& c : body)
      if (c == '.') c = sep;
  return p.prefix + body + p.suffix;
}

// With an exponent, only an exact zero counts as zero; otherwise a value counts as zero when it
// rounds to zero at maxDec places.
bool RoundsToZero(const Picture& p, double value) {
  return p.exponent ? value == 0 : ToFixed(value, p.maxDec).IsZero();
}

}  // namespace

// Rounds through the same digit-string path as the formatter and reads the text back. For example,
// -2.5 at 0 decimals gives "3." and then -3. decimals is clamped to 0..15.
double RoundHalfAway(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  decimals = std::clamp(decimals, 0, 15);
  const Fixed f = ToFixed(value, decimals);
  const std::string text = (f.integer.empty() ? std::string("0") : f.integer) + "." + f.fraction;
  const double magnitude = std::strtod(text.c_str(), nullptr);
  return value < 0 ? -magnitude : magnitude;
}

std::string FormatFloat(std::string_view format, double value) {
  if (!std::isfinite(value)) return FloatToStr(value);
  if (format.empty()) return FloatToStr(value);
  const std::vector<std::string> sections = Sections(format);
  const Picture first = Parse(sections[0]);
  // The zero section is chosen by the first picture's rounding. So -0.001 with "0.00;(0.00);zero"
  // prints "zero", and since that section is rendered with 0 it shows no sign.
  if (sections.size() >= 3 && !sections[2].empty() && RoundsToZero(first, value)) return Render(Parse(sections[2]), 0);
  // A negative section renders the magnitude and carries its own sign or brackets, so no minus is
  // added here.
  if (value < 0 && sections.size() >= 2 && !sections[1].empty()) return Render(Parse(sections[1]), value);
  const std::string text = Render(first, value);
  // A negative value that rounds to zero prints without a minus, so -0.004 with "0.00" gives
  // "0.00". Otherwise the minus goes in front of any prefix text.
  return value < 0 && !RoundsToZero(first, value) ? "-" + text : text;
}

}  // namespace quillo
