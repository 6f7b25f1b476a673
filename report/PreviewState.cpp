/*
 * Keeps the preview window's page, zoom and find state without any window. Every page move goes
 * through SetPage, which clamps to the report's pages. GoTo and SetZoomText parse typed text and
 * leave the state alone when the text is no number. Scale turns the zoom mode into pixels per mm
 * for a viewport. FindNext walks the pages from the last hit or from the current page, matching
 * with FoldAsciiCase and PreviewItemText, and moves page_ to the hit.
 */
#include "report/PreviewState.h"

#include <algorithm>
#include <cmath>

namespace quillo {

void PreviewState::SetReport(const TPreparedReport* report) {
  report_ = report;
  page_ = 0;
  hit_ = {};
}

int PreviewState::PageCount() const { return report_ ? int(report_->Pages().size()) : 0; }

// With no report or no pages the upper bound is max(-1, 0) = 0, so page_ stays 0 and clamp never
// gets a high bound below its low one.
void PreviewState::SetPage(int page) { page_ = std::clamp(page, 0, std::max(PageCount() - 1, 0)); }

bool PreviewState::GoTo(const std::string& pageText) {
  std::string digits;
  for (char c : pageText) {
    if (c == ' ') continue;
    // Spaces are skipped, so "1 2" reads as 12. Six digits at most keeps stoi in range, and a
    // seventh digit rejects the text.
    if (c < '0' || c > '9' || digits.size() >= 6) return false;
    digits += c;
  }
  if (digits.empty()) return false;
  // Typed numbers count from 1, so "5" gives page index 4; "0" gives -1, which SetPage clamps to
  // the first page.
  SetPage(std::stoi(digits) - 1);
  return true;
}

std::string PreviewState::PageLabel() const {
  const int count = PageCount();
  return "第 " + std::to_string(count ? page_ + 1 : 0) + " 页 / 共 " + std::to_string(count) + " 页";
}

const std::vector<std::string>& PreviewState::ZoomChoices() {
  static const std::vector<std::string> choices{"整页", "页宽", "50%", "75%", "100%", "150%", "200%"};
  return choices;
}

bool PreviewState::SetZoomText(const std::string& text) {
  if (text == "整页") {
    zoomMode_ = TPreviewZoom::WholePage;
    return true;
  }
  if (text == "页宽") {
    zoomMode_ = TPreviewZoom::PageWidth;
    return true;
  }
  std::string digits;
  for (char c : text) {
    if (c == '%' || c == ' ') continue;
    // Four digits at most keeps stoi in range; "120%" gives 120, and "5000" is accepted but
    // clamped to 400 by SetZoomPercent.
    if (c < '0' || c > '9' || digits.size() >= 4) return false;
    digits += c;
  }
  if (digits.empty()) return false;
  SetZoomPercent(std::stoi(digits));
  return true;
}

void PreviewState::SetZoomPercent(int percent) {
  zoomMode_ = TPreviewZoom::Percent;
  zoomPercent_ = std::clamp(percent, kMinZoom, kMaxZoom);
}

std::string PreviewState::ZoomText() const {
  switch (zoomMode_) {
    case TPreviewZoom::WholePage: return "整页";
    case TPreviewZoom::PageWidth: return "页宽";
    case TPreviewZoom::Percent: break;
  }
  return std::to_string(zoomPercent_) + "%";
}

void PreviewState::ZoomBy(int steps, double currentPercent) {
  // Rounds the scale shown now to the nearest 10 %: 137 gives a base of 140, so one step up sets
  // 150 and one step down sets 130, both then clamped.
  const int base = int(std::lround(currentPercent / 10.0)) * 10;
  SetZoomPercent(base + 10 * steps);
}

double PreviewState::Scale(const TPreparedPage& page, double viewWidth, double viewHeight, double dpi) const {
  // Sizes below 1 are raised to 1, so the divisions below never divide by zero.
  const double width = std::max(page.width, 1.0), height = std::max(page.height, 1.0);
  switch (zoomMode_) {
    // The smaller ratio makes the whole page fit; the result is never below 0.05.
    case TPreviewZoom::WholePage: return std::max(std::min(viewWidth / width, viewHeight / height), 0.05);
    case TPreviewZoom::PageWidth: return std::max(viewWidth / width, 0.05);
    case TPreviewZoom::Percent: break;
  }
  // dpi / 25.4 is pixels per mm at 100 %; at 96 dpi and 150 % this gives 1.5 * 96 / 25.4 ≈ 5.67.
  return zoomPercent_ / 100.0 * dpi / 25.4;
}

std::string FoldAsciiCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

std::string PreviewItemText(const TPreparedItem& item) {
  std::string text;
  for (const std::string& line : item.lines) text += line;
  return text;
}

bool PreviewState::Matches(const TPreparedItem& item, const std::string& folded) const {
  return !item.lines.empty() && FoldAsciiCase(PreviewItemText(item)).find(folded) != std::string::npos;
}

bool PreviewState::FindNext(const std::string& text) {
  // A search continues after the last hit only when the text repeats and a hit is still held;
  // otherwise it starts at item 0 of the current page.
  const bool sameText = text == findText_ && hit_.page >= 0;
  findText_ = text;
  const int count = PageCount();
  if (text.empty() || count == 0) {
    hit_ = {};
    return false;
  }
  const std::string folded = FoldAsciiCase(text);
  // Start just after the last hit when looking for the same text again.
  int startPage = sameText ? hit_.page : page_;
  int startItem = sameText ? hit_.item + 1 : 0;
  // step runs up to count inclusive, so after wrapping the start page is searched again from item
  // 0 and catches matches that lie before startItem.
  for (int step = 0; step <= count; ++step) {
    const int p = (startPage + step) % count;
    const auto& items = report_->Pages()[size_t(p)].items;
    for (size_t i = step == 0 ? size_t(startItem) : 0; i < items.size(); ++i) {
      if (Matches(items[i], folded)) {
        hit_ = {p, int(i)};
        page_ = p;
        return true;
      }
    }
  }
  // Nothing matched anywhere, so the next call with the same text starts again from the current
  // page.
  hit_ = {};
  return false;
}

}  // namespace quillo
