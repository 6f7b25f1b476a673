#pragma once
// The page capture: a start marker, the page address, the matching end marker
// and the page's HTML, joined without separators. The marker pair gives the
// page class that chooses the family of collection rules.
#include <optional>
#include <string>
#include <string_view>

namespace quillo {

struct TCaptureMarkers {
  char pageClass;
  std::string_view start;
  std::string_view end;
};

// The browser script under browser versions before 9, and the batch collection
// for detail pages in upper-case markup.
inline constexpr TCaptureMarkers kCaptureW{'W', "KVSOFTALLWEBS", "KVSOFTALLWEBE"};
// The browser script under version 9 and later, and the other detail pages.
inline constexpr TCaptureMarkers kCaptureE{'E', "KVSOFTIE9S", "KVSOFTIE9E"};
// The download of paid orders and distributor orders.
inline constexpr TCaptureMarkers kCaptureD{'D', "DOWNALLWEBS", "DOWNALLWEBE"};
// List and consign pages inside the windows, saved as page dumps; no rule
// class tests this pair, so such a text is plain text (class A) to the rules.
inline constexpr std::string_view kPageDumpStart = "QMVRRALLWEBS";
inline constexpr std::string_view kPageDumpEnd = "QMVRRALLWEBE";

// W, E or D when the text holds that pair's start marker and, later on the same
// line, its end marker (tested in that order); A otherwise.
char PageClassOf(std::string_view text);

// A capture of class W, E or D: start marker + address + end marker + HTML.
// Class A is plain text: the HTML alone.
std::string ComposeCapture(char pageClass, std::string_view address, std::string_view html);

// A page dump of the windows: "QMVRRALLWEBS" + address + "QMVRRALLWEBE" + HTML.
std::string ComposePageDump(std::string_view address, std::string_view html);

// The capture with its W and E markers exchanged, for a second choice of the
// rule set: a text beginning with "KVSOFTIE9S" gets the first "KVSOFTIE9S" and
// the first "KVSOFTIE9E" replaced by the W markers; one beginning with
// "KVSOFTALLWEBS" the reverse. Any other text has no swap.
std::optional<std::string> SwapCaptureMarkers(std::string_view page);

// The source name of orders collected by a rule set named `pageName`: the first
// of "taobao", "paipai", "youa", "易趣", "shopex", "ecshop", "剪切板", "淘宝分销",
// "alibaba" that the name contains gives 淘宝, 拍拍, 有啊, 易趣, SHOPEX, ECSHOP,
// 复制, 淘宝分销, alibaba; none gives an empty name.
std::string SourceNameOf(std::string_view pageName);

}  // namespace quillo
