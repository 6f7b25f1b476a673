/*
 * Text helpers for marketplace list pages. MarkerPattern builds the expression for the text
 * between two memo markers, escaping them through QuoteMarker, and SplitServiceName uses it twice:
 * once to take the name and once to strip the marked parts. FlagColour looks a flag number up in
 * one of two tables, and GetOrdID derives an order id from a refund id.
 */
#include "integration/browser/OrderMarks.h"

#include <array>
#include <utility>

#include "core/text/RegexFunctions.h"
#include "core/text/TextHelpers.h"
#include "platform/text/TextBlanks.h"

namespace quillo {

namespace {

// The characters a marker may hold that mean something to a pattern; "&"
// too, since "&&&" would split the pattern text into alternatives.
std::string QuoteMarker(std::string_view text) {
  static constexpr std::string_view kMeta = "\\.$^{[(|)*+?&";
  std::string quoted;
  quoted.reserve(text.size() * 2);
  for (char c : text) {
    if (kMeta.find(c) != std::string_view::npos) quoted += '\\';
    quoted += c;
  }
  return quoted;
}

constexpr size_t kServiceNameBytes = 32;

}  // namespace

// With start "[" and end "]" the finding form is "(?<=\[).*(?=\])", which matches only the text
// between, and the covering form is "\[.*?\]", which includes both markers; the finding form's
// greedy .* reaches the last end marker it can.
std::string MarkerPattern(std::string_view start, std::string_view end, bool keepMarkers) {
  const std::string a = QuoteMarker(start);
  const std::string b = QuoteMarker(end);
  if (keepMarkers) {
    if (a.empty() && b.empty()) return ".*";
    if (b.empty()) return a + ".*";
    if (a.empty()) return ".*" + b;
    return a + ".*?" + b;
  }
  if (a.empty() && b.empty()) return ".*";
  if (b.empty()) return "(?<=" + a + ").*";
  if (a.empty()) return ".*(?=" + b + ")";
  return "(?<=" + a + ").*(?=" + b + ")";
}

std::string FlagColour(std::string_view number, TFlagSource source) {
  using Entry = std::pair<std::string_view, std::string_view>;
  static constexpr std::array<Entry, 5> kSoldItems{
      {{"100", "红"}, {"140", "黄"}, {"120", "绿"}, {"60", "蓝"}, {"80", "紫"}}};
  static constexpr std::array<Entry, 5> kDistributor{
      {{"1", "红"}, {"2", "黄"}, {"3", "绿"}, {"4", "蓝"}, {"5", "紫"}}};
  // Matching is exact after trimming: " 140 " finds "140", while "140.0" finds nothing.
  const std::string_view key = TrimBlanks(number);
  for (const auto& [n, colour] : source == TFlagSource::SoldItems ? kSoldItems : kDistributor)
    if (key == n) return std::string(colour);
  return {};
}

std::optional<std::string> GetOrdID(std::string_view refundId) {
  if (refundId.size() < 12) return std::nullopt;
  const char hi = refundId[10];
  const char lo = refundId[11];
  if (hi < '0' || hi > '9' || lo < '0' || lo > '9') return std::nullopt;
  // Example: "123456789012345678" has "12" as its 11th and 12th characters, so n is 11 and the
  // result is "1234567890" + "11" + "3456"; "00" gives -1 and so no id.
  const int n = (hi - '0') * 10 + (lo - '0') - 1;
  if (n < 0) return std::nullopt;
  std::string id(refundId.substr(0, 10));
  id += static_cast<char>('0' + n / 10);
  id += static_cast<char>('0' + n % 10);
  if (refundId.size() > 12) id += refundId.substr(12, 4);
  return id;
}

TServiceName SplitServiceName(std::string_view memo, std::string_view start, std::string_view end) {
  const std::string_view trimmed = TrimBlanks(memo);
  TServiceName out;
  out.Name = CutToGbkBytes(MatStr(trimmed, MarkerPattern(start, end, false), preSingleLine),
                           kServiceNameBytes);
  out.Memo = RepStr(trimmed, "", MarkerPattern(start, end, true), preSingleLine);
  return out;
}

}  // namespace quillo
