#pragma once
// What the preview window shows, without the window: the page, the zoom, the
// find text and its last hit. The window binds its toolbar to this and asks
// it for the scale of a page in pixels.
#include <string>
#include <vector>

#include "report/PreparedReport.h"

namespace quillo {

enum class TPreviewZoom { WholePage, PageWidth, Percent };

struct TPreviewHit {
  int page = -1;  // from 0; -1 none
  int item = -1;  // index into the page's items
  bool operator==(const TPreviewHit&) const = default;
};

class PreviewState {
 public:
  explicit PreviewState(const TPreparedReport* report = nullptr) { SetReport(report); }
  // A new document (a loaded file): first page, no hit.
  void SetReport(const TPreparedReport* report);
  const TPreparedReport* Report() const { return report_; }

  int PageCount() const;
  int Page() const { return page_; }  // from 0
  // Clamped to the document's pages.
  void SetPage(int page);
  void First() { SetPage(0); }
  void Prior() { SetPage(page_ - 1); }
  void Next() { SetPage(page_ + 1); }
  void Last() { SetPage(PageCount() - 1); }
  // The page number typed in PageEdit (from 1); false (page kept) for text
  // that is no page number.
  bool GoTo(const std::string& pageText);
  // "第 n 页 / 共 m 页".
  std::string PageLabel() const;

  // ZoomBox: "整页", "页宽", then the percentages.
  static const std::vector<std::string>& ZoomChoices();
  TPreviewZoom ZoomMode() const { return zoomMode_; }
  int ZoomPercent() const { return zoomPercent_; }
  // A choice of ZoomChoices() or a typed percentage ("120", "120%"); false
  // (zoom kept) for anything else.
  bool SetZoomText(const std::string& text);
  void SetZoomPercent(int percent);  // clamped to kMinZoom..kMaxZoom
  // The text ZoomBox shows for the zoom.
  std::string ZoomText() const;
  // Ctrl+wheel: steps of 10 %, from the scale the page shows at now.
  void ZoomBy(int steps, double currentPercent);
  // Pixels per mm of page for a viewport of that size in pixels at dpi.
  double Scale(const TPreparedPage& page, double viewWidth, double viewHeight, double dpi) const;

  static constexpr int kMinZoom = 10;
  static constexpr int kMaxZoom = 400;

  // Find: the next hit after the last one (or from the current page),
  // across pages, wrapping round once; ASCII letters match either case.
  // False when the text is nowhere; the hit is then cleared.
  bool FindNext(const std::string& text);
  const std::string& FindText() const { return findText_; }
  TPreviewHit Hit() const { return hit_; }

 private:
  bool Matches(const TPreparedItem& item, const std::string& folded) const;

  const TPreparedReport* report_ = nullptr;
  int page_ = 0;
  TPreviewZoom zoomMode_ = TPreviewZoom::WholePage;
  int zoomPercent_ = 100;
  std::string findText_;
  TPreviewHit hit_;
};

// The searchable text of an item: a text's lines joined (without breaks, so
// a word wrapped over two lines is found).
std::string PreviewItemText(const TPreparedItem& item);
// ASCII letters to lower case; other bytes (Chinese text) unchanged.
std::string FoldAsciiCase(std::string text);

}  // namespace quillo
