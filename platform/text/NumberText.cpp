/*
 * Converts between doubles and the platform's number text. FloatToStr writes 15 significant digits
 * with an upper-case, unpadded exponent and the configured decimal separator, and TryStrToFloat
 * reads that form back; StrToFloat turns a refusal into EConvertError.
 */
#include "platform/text/NumberText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/text/ConvertError.h"
#include "platform/text/DateTime.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

}  // namespace

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // This also catches -0.0, which compares equal to 0, so it prints as "0" and not "-0".
  if (value == 0) return "0";
  // The digits of printf's "%.15g" (to_chars with a precision is defined so),
  // without printf's locale and format parsing.
  char buf[64];
  const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string s(buf, written.ptr);
  // "1.5e-05" -> "1.5E-5", "1e+20" -> "1E20"
  auto e = s.find('e');
  if (e != std::string::npos) {
    std::string mant = s.substr(0, e);
    std::string exp = s.substr(e + 1);
    // Example: "1.5e-05" has the exponent "-05"; the sign is taken off and the leading zero
    // stripped, giving "5". The loop always keeps at least one digit.
    bool neg = !exp.empty() && exp[0] == '-';
    if (!exp.empty() && (exp[0] == '-' || exp[0] == '+')) exp.erase(0, 1);
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    s = mant + "E" + (neg ? "-" : "") + exp;
  }
  char sep = FormatSettings().DecimalSeparator;
  if (sep != '.')
    for (char& c : s)
      if (c == '.') c = sep;
  return s;
}

bool TryStrToFloat(std::string_view text, double& value) {
  std::string_view s = TrimBlanks(text);
  if (s.empty()) return false;
  std::string t(s);
  char sep = FormatSettings().DecimalSeparator;
  for (char& c : t) {
    // With ',' as the separator, "1,5" becomes "1.5", while "1.5" is refused because its '.' is
    // not the separator.
    if (c == sep) c = '.';
    else if (c == '.' && sep != '.') return false;
  }
  // from_chars takes a leading '-' but not '+', so the plus is removed here, and a lone "+" is
  // then refused.
  if (t.front() == '+') t.erase(0, 1);
  if (t.empty()) return false;
  // Only plain decimal forms: no hex, no "inf"/"nan" words.
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' ||
          c == '-' || c == '+'))
      return false;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  // Out-of-range values give result_out_of_range and so false, and "1e5e3" fails because parsing
  // stops at the second 'e'.
  return ec == std::errc() && end == t.data() + t.size();
}

double StrToFloat(std::string_view text) {
  double v = 0;
  if (!TryStrToFloat(text, v))
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
  return v;
}

}  // namespace quillo
