// The Excel export (.xlsx through libxlsxwriter): one sheet per page. Texts
// go into the cells of a grid built from the texts' edges, merged where a
// text spans several cells, with its font, alignment and fill; pictures,
// barcodes, check boxes, lines and frames become BMP pictures at their
// places (frames and outlines as thin strips, so they hide no cell).
#include <xlsxwriter.h>

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>

#include "report/ReportError.h"
#include "report/qt/ExportFiles.h"
#include "report/qt/ReportExport.h"

namespace quillo {
namespace {

constexpr double kSheetDpi = 96;     // Excel's pixels
constexpr double kPictureDpi = 192;  // pictures drawn finer, shown at half size
constexpr double kSnapMm = 0.5;      // edges closer than this share a grid line

// Converts millimetres to whole sheet pixels at 96 per inch; for example, 25.4 mm is 96 pixels.
int Pixels(double mm) { return int(std::lround(mm * kSheetDpi / 25.4)); }

// Closes the workbook when the unique_ptr is destroyed before release, as happens when an
// exception unwinds the export.
struct WorkbookDeleter {
  void operator()(lxw_workbook* wb) const {
    if (wb) workbook_close(wb);
  }
};

// Sorted grid lines from edges, neighbours closer than kSnapMm joined.
std::vector<double> GridLines(std::vector<double> edges) {
  std::sort(edges.begin(), edges.end());
  std::vector<double> lines;
  for (double e : edges)
    if (lines.empty() || e - lines.back() >= kSnapMm) lines.push_back(e);
  return lines;
}

// Index of the grid line nearest to value.
size_t LineIndex(const std::vector<double>& lines, double value) {
  // A linear search in which ties keep the earlier line. The result is a line index, which is also
  // the index of the cell starting there.
  size_t best = 0;
  for (size_t i = 1; i < lines.size(); ++i)
    if (std::abs(lines[i] - value) < std::abs(lines[best] - value)) best = i;
  return best;
}

// Lays out one page on one sheet. Write must run first, because it builds the grid that Text
// relies on. The formats_ cache belongs to this writer, so each sheet adds its own formats to the
// workbook.
class SheetWriter {
 public:
  SheetWriter(lxw_workbook* wb, lxw_worksheet* ws, PageRenderer& renderer, const TPreparedReport& report,
              std::deque<QByteArray>& keep)
      : wb_(wb), ws_(ws), renderer_(renderer), report_(report), keep_(keep) {}

  void Write(const TPreparedPage& page) {
    worksheet_gridlines(ws_, LXW_HIDE_ALL_GRIDLINES);
    // The page edges are always grid lines, so the grid spans the whole page even when the page
    // has no texts.
    std::vector<double> xs{0, page.width}, ys{0, page.height};
    for (const TPreparedItem& item : page.items) {
      if (item.kind != TObjectKind::Text) continue;
      xs.push_back(item.x), xs.push_back(item.x + item.w);
      ys.push_back(item.y), ys.push_back(item.y + item.h);
    }
    cols_ = GridLines(xs);
    rows_ = GridLines(ys);
    // Column c runs from line c to line c+1, and its width is the gap between them, at least one
    // pixel.
    for (size_t c = 0; c + 1 < cols_.size(); ++c)
      worksheet_set_column_pixels(ws_, lxw_col_t(c), lxw_col_t(c), std::max(1, Pixels(cols_[c + 1] - cols_[c])), nullptr);
    for (size_t r = 0; r + 1 < rows_.size(); ++r)
      worksheet_set_row_pixels(ws_, lxw_row_t(r), uint32_t(std::max(1, Pixels(rows_[r + 1] - rows_[r]))), nullptr);
    if (page.background >= 0 && size_t(page.background) < report_.Pictures().size()) {
      // The background as the renderer places it (offset, scale, clipped): a page-sized picture.
      TPreparedPage backgroundOnly = page;
      backgroundOnly.items.clear();
      Insert(RenderPageImage(renderer_, report_, backgroundOnly, kPictureDpi), 0, 0);
    }
    // Marks cells already given to a text. It has one row and one column more than there are
    // cells; the extra ones are never marked.
    std::vector<std::vector<bool>> used(rows_.size(), std::vector<bool>(cols_.size(), false));
    for (const TPreparedItem& item : page.items) {
      switch (item.kind) {
        case TObjectKind::Text:
          Text(item, used);
          Frame(item.frame, item);
          break;
        case TObjectKind::Line: Line(item); break;
        case TObjectKind::Rectangle: Rectangle(item, page); break;
        case TObjectKind::Picture:
        case TObjectKind::Barcode:
        case TObjectKind::CheckBox: Picture(item); break;
      }
    }
  }

 private:
  void Text(const TPreparedItem& item, std::vector<std::vector<bool>>& used) {
    if (item.lines.empty()) return;
    size_t c1 = LineIndex(cols_, item.x), c2 = LineIndex(cols_, item.x + item.w);
    size_t r1 = LineIndex(rows_, item.y), r2 = LineIndex(rows_, item.y + item.h);
    c2 = std::max(c2, c1 + 1), r2 = std::max(r2, r1 + 1);
    c1 = std::min(c1, cols_.size() - 2), r1 = std::min(r1, rows_.size() - 2);
    c2 = std::min(c2, cols_.size() - 1), r2 = std::min(r2, rows_.size() - 1);
    // Texts that overlap keep to their first free cell; a merge never crosses another.
    bool free = true;
    for (size_t r = r1; r < r2 && free; ++r)
      for (size_t c = c1; c < c2 && free; ++c) free = !used[r][c];
    if (!free) {
      // A text whose first cell is taken is dropped. Otherwise it shrinks to that single cell, so
      // a merge never covers another text's cells.
      if (used[r1][c1]) return;
      r2 = r1 + 1, c2 = c1 + 1;
    }
    for (size_t r = r1; r < r2; ++r)
      for (size_t c = c1; c < c2; ++c) used[r][c] = true;
    std::string text;
    // Lines are joined with newlines; Format turns on wrapping for multi-line texts so Excel shows
    // the breaks.
    for (size_t i = 0; i < item.lines.size(); ++i) text += (i ? "\n" : "") + item.lines[i];
    lxw_format* format = Format(item);
    if (r2 - r1 == 1 && c2 - c1 == 1)
      worksheet_write_string(ws_, lxw_row_t(r1), lxw_col_t(c1), text.c_str(), format);
    else
      worksheet_merge_range(ws_, lxw_row_t(r1), lxw_col_t(c1), lxw_row_t(r2 - 1), lxw_col_t(c2 - 1), text.c_str(), format);
  }

  lxw_format* Format(const TPreparedItem& item) {
    const TReportFont& f = item.font;
    // The key covers every property the format sets, so texts that look alike share one workbook
    // format.
    const std::string key = f.name + "|" + std::to_string(f.size) + "|" + std::to_string(f.bold) +
                            std::to_string(f.italic) + std::to_string(f.underline) + "|" + std::to_string(f.color) +
                            "|" + std::to_string(int(item.align)) + std::to_string(int(item.valign)) + "|" +
                            std::to_string(item.rotation) + "|" + std::to_string(item.lines.size() > 1) + "|" +
                            (item.hasFill ? std::to_string(item.fill) : "-");
    if (auto it = formats_.find(key); it != formats_.end()) return it->second;
    lxw_format* format = workbook_add_format(wb_);
    format_set_font_name(format, f.name.c_str());
    format_set_font_size(format, f.size);
    if (f.bold) format_set_bold(format);
    if (f.italic) format_set_italic(format);
    if (f.underline) format_set_underline(format, LXW_UNDERLINE_SINGLE);
    format_set_font_color(format, lxw_color_t(f.color));
    format_set_align(format, item.align == THAlign::Center  ? LXW_ALIGN_CENTER
                             : item.align == THAlign::Right ? LXW_ALIGN_RIGHT
                                                            : LXW_ALIGN_LEFT);
    format_set_align(format, item.valign == TVAlign::Middle   ? LXW_ALIGN_VERTICAL_CENTER
                             : item.valign == TVAlign::Bottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                              : LXW_ALIGN_VERTICAL_TOP);
    // Rotation 90 maps to Excel's 90 and 270 maps to -90; other rotations set none.
    if (item.rotation == 90 || item.rotation == 270) format_set_rotation(format, item.rotation == 90 ? 90 : -90);
    if (item.lines.size() > 1) format_set_text_wrap(format);
    if (item.hasFill) format_set_bg_color(format, lxw_color_t(item.fill));
    formats_.emplace(key, format);
    return format;
  }

  // A picture of item at its place.
  void Picture(const TPreparedItem& item) {
    // The min of the two ends places the picture correctly when the item has a negative width or
    // height.
    Insert(RenderItemImage(renderer_, report_, item, kPictureDpi), std::min(item.x, item.x + item.w),
           std::min(item.y, item.y + item.h));
  }

  // An image drawn at kPictureDpi, its top-left corner at (x, y) mm.
  void Insert(const QImage& image, double x, double y) {
    // keep_ is a deque, so buffers already pushed do not move as new ones are added. The workbook
    // reads them when it closes.
    keep_.push_back(EncodeImage(image, "bmp"));
    const QByteArray& bytes = keep_.back();
    lxw_image_options options{};
    options.x_offset = Pixels(x);
    options.y_offset = Pixels(y);
    // Scaled by half, so a picture drawn at 192 dpi shows at its size in millimetres.
    options.x_scale = options.y_scale = kSheetDpi / kPictureDpi;
    options.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
    // Every image is anchored at cell (0, 0) with pixel offsets, so positions are measured from
    // the sheet's corner and do not depend on the grid.
    const lxw_error rc = worksheet_insert_image_buffer_opt(
        ws_, 0, 0, reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), &options);
    if (rc != LXW_NO_ERROR) throw EReportError(std::string("Excel export: ") + lxw_strerror(rc));
  }

  // A solid strip (a frame side, an outline side, a straight line).
  void Strip(double x, double y, double w, double h, TReportColor color) {
    TPreparedItem strip;
    strip.kind = TObjectKind::Rectangle;
    // The smallest strip is one picture pixel, about 0.132 mm, so a thin or zero-length side still
    // yields an image.
    const double least = 25.4 / kPictureDpi;
    strip.x = x, strip.y = y, strip.w = std::max(w, least), strip.h = std::max(h, least);
    strip.lineWidth = 0;
    strip.hasFill = true;
    strip.fill = color;
    Picture(strip);
  }

  void Sides(double x, double y, double w, double h, double width, TReportColor color, bool left, bool top,
             bool right, bool bottom) {
    if (width <= 0) return;
    const double half = width / 2;
    // Each side reaches half the stroke beyond the corners, so the corners are filled. For
    // example, a box at (10, 10) sized 20×10 with width 1 gives a left strip at (9.5, 9.5) sized
    // 1×11.
    if (left) Strip(x - half, y - half, width, h + width, color);
    if (top) Strip(x - half, y - half, w + width, width, color);
    if (right) Strip(x + w - half, y - half, width, h + width, color);
    if (bottom) Strip(x - half, y + h - half, w + width, width, color);
  }

  void Frame(const TReportFrame& frame, const TPreparedItem& item) {
    if (frame.Any()) Sides(item.x, item.y, item.w, item.h, frame.width, frame.color, frame.left, frame.top, frame.right, frame.bottom);
  }

  void Line(const TPreparedItem& item) {
    if (item.lineWidth <= 0) return;
    const double half = item.lineWidth / 2;
    // Horizontal and vertical lines become strips. A slanted line is rendered as a picture of its
    // whole bounding box, which can cover cells.
    if (std::abs(item.h) < 1e-6) {
      Strip(std::min(item.x, item.x + item.w), item.y - half, std::abs(item.w), item.lineWidth, item.lineColor);
    } else if (std::abs(item.w) < 1e-6) {
      Strip(item.x - half, std::min(item.y, item.y + item.h), item.lineWidth, std::abs(item.h), item.lineColor);
    } else {
      Picture(item);
    }
  }

  void Rectangle(const TPreparedItem& item, const TPreparedPage& page) {
    // A fill over texts would hide their cells: then only the outline.
    bool coversText = false;
    // Counts only a strictly positive overlap with a text's box; merely touching edges do not
    // count.
    for (const TPreparedItem& other : page.items)
      coversText = coversText || (other.kind == TObjectKind::Text && other.x < item.x + item.w &&
                                  other.x + other.w > item.x && other.y < item.y + item.h && other.y + other.h > item.y);
    if (item.hasFill && !coversText) {
      Picture(item);
      return;
    }
    // Without a fill, or over texts, only the four sides are drawn, and nothing at all when
    // lineWidth is not positive.
    Sides(item.x, item.y, item.w, item.h, item.lineWidth, item.lineColor, true, true, true, true);
  }

  lxw_workbook* wb_;
  lxw_worksheet* ws_;
  PageRenderer& renderer_;
  const TPreparedReport& report_;
  std::deque<QByteArray>& keep_;
  std::vector<double> cols_, rows_;
  std::map<std::string, lxw_format*> formats_;
};

}  // namespace

void ExportXlsx(const TPreparedReport& report, const std::string& fileName, const TExportOptions& options) {
  if (report.Empty()) throw EReportError("Nothing to export");
  const std::filesystem::path target(fileName);
  // libxlsxwriter puts its temporary files in the export's folder, or in "." when the name has
  // none.
  const std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
  // The workbook is written to "<name>.part" and renamed only on success, so a failed export
  // leaves any earlier file in place.
  const std::string temp = fileName + ".part";
  std::deque<QByteArray> pictureBytes;  // the workbook reads them when it closes
  try {
    lxw_workbook_options wbOptions{};
    std::string tmpdir = folder;
    // tmpdir is a local string because the options take a mutable char pointer, and it must stay
    // alive until the workbook is closed.
    wbOptions.tmpdir = tmpdir.data();
    std::unique_ptr<lxw_workbook, WorkbookDeleter> wb(workbook_new_opt(temp.c_str(), &wbOptions));
    if (!wb) throw EReportError("Cannot write \"" + fileName + "\"");
    PageRenderer renderer;
    for (size_t p = 0; p < report.Pages().size(); ++p) {
      const std::string name = "第" + std::to_string(p + 1) + "页";
      lxw_worksheet* ws = workbook_add_worksheet(wb.get(), name.c_str());
      if (!ws) throw EReportError("Excel export: cannot add sheet " + name);
      SheetWriter(wb.get(), ws, renderer, report, pictureBytes).Write(report.Pages()[p]);
    }
    // release comes first so the deleter cannot close the workbook a second time. A close error
    // throws into the catch below, which also removes the .part file.
    const lxw_error rc = workbook_close(wb.release());
    if (rc != LXW_NO_ERROR) {
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      throw EReportError("Cannot write \"" + fileName + "\": " + lxw_strerror(rc));
    }
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    throw;
  }
  std::error_code ec;
  // Renaming replaces an existing file of that name. On failure the .part file is removed and the
  // error is reported.
  std::filesystem::rename(temp, fileName, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    throw EReportError("Cannot write \"" + fileName + "\"");
  }
  // The exported file is opened only after it has been written in full and renamed.
  if (options.showAfterExport) OpenExportedFile(fileName);
}

}  // namespace quillo
