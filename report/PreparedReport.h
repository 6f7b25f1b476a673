#pragma once
// A prepared report: the finished pages, each a list of items with their
// final place on the page (mm from the top-left corner), text already broken
// into lines, barcodes already turned into bars. Drawing, preview, printing
// and the ".rmp" files all work from this; nothing is evaluated again.
#include <string>
#include <vector>

#include "report/Barcode.h"
#include "report/ReportPicture.h"
#include "report/ReportTemplate.h"

namespace quillo {

inline constexpr size_t kMaxPreparedPages = 100000;

struct TPreparedItem {
  TObjectKind kind = TObjectKind::Text;
  std::string name;
  double x = 0, y = 0, w = 0, h = 0;  // a line runs from (x, y) to (x + w, y + h)

  // Text.
  std::vector<std::string> lines;
  double lineHeight = 0;
  TReportFont font;  // text; barcode's text line (the size after shrinking)
  THAlign align = THAlign::Left;
  TVAlign valign = TVAlign::Top;
  int rotation = 0;  // text, barcode
  TReportFrame frame;
  bool hasFill = false;
  TReportColor fill = kWhite;

  // Line, rectangle, barcode bars, check box mark.
  double lineWidth = 0.2;
  TReportColor lineColor = kBlack;

  // Picture: index into the prepared report's pictures.
  int picture = -1;
  bool stretch = false, keepAspect = true, center = true;

  // Barcode: the geometry in the unrotated box.
  TBarcodeGeometry barcode;

  // Check box.
  bool checked = false;

  bool operator==(const TPreparedItem&) const = default;
};

struct TPreparedPage {
  double width = 210, height = 297;  // as the page stands (landscape already turned)
  int background = -1;               // picture index; -1 none
  // Its place: moved (mm) and scaled (percent) from covering the page.
  double backgroundLeft = 0, backgroundTop = 0, backgroundScale = 100;
  bool overlayPrint = false;         // background shown in preview, not printed
  std::vector<TPreparedItem> items;
  bool operator==(const TPreparedPage&) const = default;
};

class TPreparedReport {
 public:
  std::vector<TPreparedPage>& Pages() { return pages_; }
  const std::vector<TPreparedPage>& Pages() const { return pages_; }
  const std::vector<TPictureRef>& Pictures() const { return pictures_; }
  // Notes of the last preparation (barcodes that became placeholders).
  const std::vector<std::string>& Warnings() const { return warnings_; }
  void AddWarning(std::string warning) { warnings_.push_back(std::move(warning)); }

  // Index of the picture, shared when the same object or the same bytes are there.
  int AddPicture(const TPictureRef& picture);
  // Appends other's pages after these; their pictures join this report's list once.
  void Append(const TPreparedReport& other);
  // The same, taking other's pages over; other is left empty.
  void Append(TPreparedReport&& other);
  void Clear();
  bool Empty() const { return pages_.empty(); }

 private:
  std::vector<TPreparedPage> pages_;
  std::vector<TPictureRef> pictures_;
  std::vector<std::string> warnings_;
};

}  // namespace quillo
