/*
 * Builds and reads page captures from the marker pairs. PageClassOf tests the W, E and D pairs in
 * turn, ComposeCapture and ComposePageDump join marker, address, marker and HTML,
 * SwapCaptureMarkers exchanges W and E for a second rule choice, and SourceNameOf maps a rule set
 * name to a source.
 */
#include "integration/collection/PageCapture.h"

#include "core/text/RegexFunctions.h"

namespace quillo {
namespace {

void ReplaceFirst(std::string& text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
}

}  // namespace

char PageClassOf(std::string_view text) {
  // The pair's markers with no line break between them.
  for (const TCaptureMarkers& m : {kCaptureW, kCaptureE, kCaptureD}) {
    if (MatBool(text, std::string(m.start) + ".*" + std::string(m.end), 0)) return m.pageClass;
  }
  // Page dumps and unmarked text both fall through to class A.
  return 'A';
}

std::string ComposeCapture(char pageClass, std::string_view address, std::string_view html) {
  for (const TCaptureMarkers& m : {kCaptureW, kCaptureE, kCaptureD}) {
    if (m.pageClass == pageClass) {
      std::string capture;
      capture.reserve(m.start.size() + address.size() + m.end.size() + html.size());
      capture.append(m.start).append(address).append(m.end).append(html);
      return capture;
    }
  }
  // Class A, or any class not in the table, gives the HTML without markers or address.
  return std::string(html);
}

std::string ComposePageDump(std::string_view address, std::string_view html) {
  std::string dump;
  dump.reserve(kPageDumpStart.size() + address.size() + kPageDumpEnd.size() + html.size());
  dump.append(kPageDumpStart).append(address).append(kPageDumpEnd).append(html);
  return dump;
}

std::optional<std::string> SwapCaptureMarkers(std::string_view page) {
  std::string swapped(page);
  // The start marker is known to begin the text, so its first occurrence is the leading one. The
  // end marker replaced is its first occurrence anywhere.
  if (page.starts_with(kCaptureE.start)) {
    ReplaceFirst(swapped, kCaptureE.start, kCaptureW.start);
    ReplaceFirst(swapped, kCaptureE.end, kCaptureW.end);
  } else if (page.starts_with(kCaptureW.start)) {
    ReplaceFirst(swapped, kCaptureW.start, kCaptureE.start);
    ReplaceFirst(swapped, kCaptureW.end, kCaptureE.end);
  } else {
    return std::nullopt;
  }
  return swapped;
}

std::string SourceNameOf(std::string_view pageName) {
  static constexpr std::pair<std::string_view, std::string_view> kSources[] = {
      {"taobao", "淘宝"},     {"paipai", "拍拍"}, {"youa", "有啊"},
      {"易趣", "易趣"},       {"shopex", "SHOPEX"}, {"ecshop", "ECSHOP"},
      {"剪切板", "复制"},     {"淘宝分销", "淘宝分销"}, {"alibaba", "alibaba"},
  };
  // The first match in table order wins, so "taobao_fx" gives 淘宝.
  for (const auto& [contained, source] : kSources) {
    if (pageName.find(contained) != std::string_view::npos) return std::string(source);
  }
  return {};
}

}  // namespace quillo
