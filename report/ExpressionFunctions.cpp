/*
 * Evaluates the non-aggregate functions of the report expression language and holds the table of
 * every function name with its argument limits. The parser looks names up with FindReportFunction
 * to check argument counts and to mark SUM and COUNT as aggregates. CallReportFunction then
 * evaluates a call node by its name, running arguments through Evaluate and converting them with
 * the ReportValue helpers. Text functions count UTF-8 code points through CharCount and
 * CharOffset, so positions and lengths are in characters, not bytes. A bad date or number argument
 * gives empty text or an empty value instead of an error.
 */
#include "report/ExpressionFunctions.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/text/DateTime.h"
#include "platform/text/NumberText.h"
#include "platform/text/FormatFloat.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

// Each entry holds the name, the least and most argument counts, and whether the call is an
// aggregate. CallReportFunction indexes arguments without checking how many there are, so it
// relies on the parser having enforced these limits.
constexpr TFunctionInfo kFunctions[] = {
    {"IIF", 3, 3, false},        {"FORMATDATETIME", 2, 2, false}, {"FORMATFLOAT", 2, 2, false},
    {"COPY", 3, 3, false},       {"LENGTH", 1, 1, false},         {"POS", 2, 2, false},
    {"TRIM", 1, 1, false},       {"UPPERCASE", 1, 1, false},      {"LOWERCASE", 1, 1, false},
    {"ROUND", 1, 2, false},      {"SUM", 1, 1, true},             {"COUNT", 0, 1, true},
};

// Evaluates argument i and converts the result to its report text.
std::string Text(const TReportExpr& call, size_t i, TExprContext& context) {
  return ReportValueText(Evaluate(*call.args[i], context));
}

// A date from a date, a number of days or a date text; false for anything else.
bool DateArgument(const Variant& v, TDateTime& out) {
  switch (v.VarType()) {
    case TVarType::varDate:
    case TVarType::varDouble:
    case TVarType::varInteger:
      out = ReportValueNumber(v);
      // Rejects NaN, infinities and any finite value whose magnitude exceeds 2958465.
      return std::isfinite(out) && std::fabs(out) <= 2958465.0;
    case TVarType::varString:
      return TryStrToDateTime(v.ToString(), out);
    default:
      return false;
  }
}

// A number argument; false for empty or non-numeric text.
bool NumberArgument(const Variant& v, double& out) {
  // An empty Variant fails before any conversion. Text goes through TryStrToFloat, so non-numeric
  // text is reported as a failure.
  if (v.IsClear()) return false;
  if (v.VarType() == TVarType::varString) {
    std::string s = v.ToString();
    return TryStrToFloat(s, out) && std::isfinite(out);
  }
  out = ReportValueNumber(v);
  return std::isfinite(out);
}

// Turns a report number into a whole count. NaN and infinities give 0, and other values are
// clamped to ±1e15 before the cast so the conversion to int64_t stays in range. The fraction is
// truncated toward zero, e.g. 2.9 gives 2 and -2.9 gives -2.
int64_t Whole(double d) {
  if (!std::isfinite(d)) return 0;
  return int64_t(std::clamp(d, -1e15, 1e15));
}

std::string ChangeCase(std::string s, bool upper) {
  // Case is changed byte by byte. Each byte is first cast to unsigned char, because passing a
  // negative char to toupper or tolower is undefined.
  for (char& c : s) c = char(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) { return std::string(TrimBlanks(s)); }

}  // namespace

size_t CharCount(std::string_view text) {
  size_t n = 0;
  // Each step advances by CharOffset(…, 1), which is at least one byte while bytes remain, so the
  // loop always ends. For example, "hé" (3 bytes) counts 2.
  for (size_t i = 0; i < text.size(); i = CharOffset(text.substr(i), 1) + i) ++n;
  return n;
}

size_t CharOffset(std::string_view text, size_t index) {
  size_t i = 0;
  for (; index > 0 && i < text.size(); --index) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Sequence length from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and 11110xxx
    // is 4. A continuation byte or other invalid byte counts as a one-byte character. For example,
    // 0xC3 >> 5 is 0x6, so "é" (C3 A9) is 2 bytes.
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    size_t step = 1;
    // A lead byte counts its continuation bytes only when they are there.
    while (step < len && i + step < text.size() && (static_cast<unsigned char>(text[i + step]) & 0xC0) == 0x80) ++step;
    i += step;
  }
  // An index past the last character yields text.size(), which COPY relies on to clip at the end.
  return std::min(i, text.size());
}

std::vector<TFunctionInfo> ReportFunctions() { return {std::begin(kFunctions), std::end(kFunctions)}; }

const TFunctionInfo* FindReportFunction(const std::string& upperName) {
  for (const auto& f : kFunctions)
    if (upperName == f.name) return &f;
  return nullptr;
}

// Dispatches on the upper-case name set by the parser. The argument indexes assume the counts that
// the parser checked against kFunctions.
Variant CallReportFunction(const TReportExpr& call, TExprContext& context) {
  const std::string& name = call.name;
  // IIF evaluates its condition and then only the selected branch.
  if (name == "IIF")
    return ReportValueTrue(Evaluate(*call.args[0], context)) ? Evaluate(*call.args[1], context)
                                                             : Evaluate(*call.args[2], context);
  if (name == "FORMATDATETIME") {
    const std::string format = Text(call, 0, context);
    TDateTime d = 0;
    // A non-date argument gives empty text rather than an error; FORMATFLOAT below does the same
    // for numbers.
    if (!DateArgument(Evaluate(*call.args[1], context), d)) return Variant(std::string());
    return Variant(FormatDateTime(format, d));
  }
  if (name == "FORMATFLOAT") {
    const std::string format = Text(call, 0, context);
    double d = 0;
    if (!NumberArgument(Evaluate(*call.args[1], context), d)) return Variant(std::string());
    return Variant(FormatFloat(format, d));
  }
  if (name == "COPY") {
    const std::string s = Text(call, 0, context);
    // Index and count are 1-based character counts. An index below 1 is treated as 1, and a count
    // of zero or less gives empty text. Example, COPY('héllo', 2, 3): start = CharOffset(s, 1) =
    // 1; the next three characters 'é', 'l', 'l' span 4 bytes, so bytes 1..5 give 'éll'.
    int64_t index = Whole(ReportValueNumber(Evaluate(*call.args[1], context)));
    const int64_t count = Whole(ReportValueNumber(Evaluate(*call.args[2], context)));
    if (index < 1) index = 1;
    if (count <= 0) return Variant(std::string());
    const size_t start = CharOffset(s, size_t(index - 1));
    const size_t end = start + CharOffset(std::string_view(s).substr(start), size_t(count));
    return Variant(s.substr(start, end - start));
  }
  if (name == "LENGTH") return Variant(int64_t(CharCount(Text(call, 0, context))));
  if (name == "POS") {
    const std::string sub = Text(call, 0, context), s = Text(call, 1, context);
    if (sub.empty()) return Variant(int64_t(0));
    // The byte offset from find is converted into a 1-based character position. For example,
    // POS('l', 'héllo') finds byte 3, and CharCount("hé") is 2, giving 3. Not found gives 0.
    const size_t at = s.find(sub);
    return Variant(int64_t(at == std::string::npos ? 0 : CharCount(std::string_view(s).substr(0, at)) + 1));
  }
  if (name == "TRIM") return Variant(Trim(Text(call, 0, context)));
  if (name == "UPPERCASE") return Variant(ChangeCase(Text(call, 0, context), true));
  if (name == "LOWERCASE") return Variant(ChangeCase(Text(call, 0, context), false));
  if (name == "ROUND") {
    double d = 0;
    if (!NumberArgument(Evaluate(*call.args[0], context), d)) return Variant();
    // Without a second argument the value is rounded to 0 decimals. The decimals argument is
    // truncated and clamped by Whole.
    const int decimals = call.args.size() > 1 ? int(Whole(ReportValueNumber(Evaluate(*call.args[1], context)))) : 0;
    return Variant(RoundHalfAway(d, decimals));
  }
  // Any other name, including SUM and COUNT, yields an empty Variant.
  return Variant();
}

}  // namespace quillo
