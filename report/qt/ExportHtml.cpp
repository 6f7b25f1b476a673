// The HTML export: one UTF-8 file per page, texts absolutely placed in mm and
// HTML-escaped, lines and rectangles as boxes with borders, pictures,
// barcodes, check boxes and the background as JPEG files beside the page,
// and the links "第一页", "上一页", "下一页", "最后一页".
#include <QString>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "report/ReportError.h"
#include "report/qt/ExportFiles.h"
#include "report/qt/ReportExport.h"
#include "report/qt/ReportFonts.h"

namespace quillo {
namespace {

// Resolution for the parts that become JPEG files: backgrounds, pictures, barcodes and check
// boxes.
constexpr double kHtmlPictureDpi = 200;

// Works byte by byte; the five escaped characters are all ASCII, so multi-byte UTF-8 sequences
// pass through unchanged.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Mm(double value) {
  char buffer[32];
  // Always two decimals plus the unit; for example, 3.5 becomes "3.50mm".
  std::snprintf(buffer, sizeof buffer, "%.2fmm", value);
  return buffer;
}

std::string Css(TReportColor color) {
  char buffer[8];
  // Masks to the low 24 bits, so anything above them is dropped; 0x12FF0000 becomes "#ff0000".
  // Eight bytes hold the '#', six hex digits and the terminator.
  std::snprintf(buffer, sizeof buffer, "#%06x", unsigned(color & 0xFFFFFF));
  return buffer;
}

std::string FileNameOnly(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// left/top/width/height of the content box before its rotation, and the
// transform that turns it onto the item's box (the page painter's rule).
std::string RotatedBoxStyle(const TPreparedItem& item) {
  // For 90 and 270 the content box has its sides swapped. For example, rotation 90 on an item at
  // (10, 20) sized 30×5 gives a 5×30 box at (10, 25); rotate(-90deg) about that corner swings it
  // back onto x 10–40, y 20–25.
  const bool sideways = item.rotation == 90 || item.rotation == 270;
  const double w = sideways ? item.h : item.w, h = sideways ? item.w : item.h;
  double left = item.x, top = item.y;
  std::string transform;
  if (item.rotation == 90) top = item.y + item.h, transform = "rotate(-90deg)";
  if (item.rotation == 180) left = item.x + item.w, top = item.y + item.h, transform = "rotate(180deg)";
  if (item.rotation == 270) left = item.x + item.w, transform = "rotate(90deg)";
  std::string style = "left:" + Mm(left) + ";top:" + Mm(top) + ";width:" + Mm(w) + ";height:" + Mm(h) + ";";
  if (!transform.empty()) style += "transform-origin:0 0;transform:" + transform + ";";
  return style;
}

std::string FrameStyle(const TReportFrame& frame) {
  if (!frame.Any() || frame.width <= 0) return {};
  const std::string border = Mm(frame.width) + " solid " + Css(frame.color);
  std::string style;
  if (frame.left) style += "border-left:" + border + ";";
  if (frame.top) style += "border-top:" + border + ";";
  if (frame.right) style += "border-right:" + border + ";";
  if (frame.bottom) style += "border-bottom:" + border + ";";
  return style;
}

std::string TextDiv(const TPreparedItem& item) {
  const bool sideways = item.rotation == 90 || item.rotation == 270;
  // Lines stack along the item's height, or along its width when it is turned sideways. Vertical
  // alignment is done with padding-top because the div is absolutely placed. For example, Middle
  // with a 20 mm stack and three 5 mm lines gives a 2.5 mm pad.
  const double stack = sideways ? item.w : item.h;
  const double total = double(item.lines.size()) * item.lineHeight;
  double pad = 0;
  if (item.valign == TVAlign::Middle) pad = (stack - total) / 2;
  if (item.valign == TVAlign::Bottom) pad = stack - total;
  const char* align = item.align == THAlign::Center ? "center" : item.align == THAlign::Right ? "right" : "left";
  std::string style = RotatedBoxStyle(item);
  // Names the template's family first and the resolved family second, so the browser falls back to
  // the second when it lacks the first.
  style += "font-family:'" + Escape(item.font.name) + "','" +
           Escape(ResolveFontFamily(item.font.name).toStdString()) + "';";
  char size[32];
  std::snprintf(size, sizeof size, "font-size:%.1fpt;", item.font.size);
  style += size;
  if (item.font.bold) style += "font-weight:bold;";
  if (item.font.italic) style += "font-style:italic;";
  if (item.font.underline) style += "text-decoration:underline;";
  style += "color:" + Css(item.font.color) + ";text-align:" + align + ";line-height:" + Mm(item.lineHeight) + ";";
  // When the lines overflow, the pad is negative and is skipped, so the text starts at the top.
  if (pad > 0) style += "padding-top:" + Mm(pad) + ";";
  if (item.hasFill) style += "background:" + Css(item.fill) + ";";
  style += FrameStyle(item.frame);
  std::string html = "<div class=\"t\" style=\"" + style + "\">";
  // The lines were already broken by the layout. The .t class sets white-space:pre, so blanks
  // survive, and a <br> separates the lines.
  for (size_t i = 0; i < item.lines.size(); ++i) {
    if (i) html += "<br>";
    html += Escape(item.lines[i]);
  }
  return html + "</div>\n";
}

std::string LineDiv(const TPreparedItem& item) {
  // A line with no width produces no element.
  if (item.lineWidth <= 0) return {};
  // Draws the line as a zero-height div whose top border is the stroke, rotated about the line's
  // start. Moving up by half the width centres the stroke on the path. For example, w 30 and h 40
  // give length 50 and 53.130deg.
  const double length = std::hypot(item.w, item.h);
  const double angle = std::atan2(item.h, item.w) * 180 / M_PI;
  char transform[64];
  std::snprintf(transform, sizeof transform, "transform-origin:0 0;transform:rotate(%.3fdeg);", angle);
  return "<div style=\"left:" + Mm(item.x) + ";top:" + Mm(item.y - item.lineWidth / 2) + ";width:" + Mm(length) +
         ";height:0;border-top:" + Mm(item.lineWidth) + " solid " + Css(item.lineColor) + ";" + transform +
         "\"></div>\n";
}

std::string RectangleDiv(const TPreparedItem& item) {
  std::string style = "left:" + Mm(item.x) + ";top:" + Mm(item.y) + ";width:" + Mm(item.w) + ";height:" + Mm(item.h) + ";";
  if (item.hasFill) style += "background:" + Css(item.fill) + ";";
  // The page style sets box-sizing:border-box, so the border is drawn inside the given box instead
  // of enlarging it.
  if (item.lineWidth > 0) style += "border:" + Mm(item.lineWidth) + " solid " + Css(item.lineColor) + ";";
  return "<div style=\"" + style + "\"></div>\n";
}

std::string ImageTag(const std::string& file, double x, double y, double w, double h) {
  // Only the file name goes into src, because the JPEG files are written in the same folder as the
  // page.
  return "<img src=\"" + Escape(FileNameOnly(file)) + "\" alt=\"\" style=\"left:" + Mm(x) + ";top:" + Mm(y) +
         ";width:" + Mm(w) + ";height:" + Mm(h) + ";\">\n";
}

std::string Links(const std::string& fileName, size_t index, size_t count) {
  auto link = [&](size_t target, const char* caption) {
    return "<a href=\"" + Escape(FileNameOnly(ExportPageFileName(fileName, target))) + "\">" + caption + "</a>";
  };
  // Targets are clamped: on the first page "previous" points to the page itself, and on the last
  // page "next" does too.
  return "<div class=\"nav\">" + link(0, "第一页") + " " + link(index > 0 ? index - 1 : 0, "上一页") + " " +
         link(index + 1 < count ? index + 1 : count - 1, "下一页") + " " + link(count - 1, "最后一页") + "</div>\n";
}

}  // namespace

void ExportHtml(const TPreparedReport& report, const std::string& fileName, const TExportOptions& options) {
  if (report.Empty()) throw EReportError("Nothing to export");
  const std::filesystem::path base(fileName);
  const std::string title = Escape(base.stem().string());
  PageRenderer renderer;
  const size_t count = report.Pages().size();
  for (size_t p = 0; p < count; ++p) {
    const TPreparedPage& page = report.Pages()[p];
    // Prefix for this page's pictures, in the export's folder. For "out.html", page 1's background
    // becomes "out_p1_bg.jpg" and the item at index 2 becomes "out_p1_3.jpg".
    const std::string prefix = (base.parent_path() / (base.stem().string() + "_p" + std::to_string(p + 1))).string();
    auto writeJpeg = [&](const QImage& image, const std::string& suffix) {
      const std::string file = prefix + suffix + ".jpg";
      WriteExportFile(file, EncodeImage(image, "jpg", options.jpegQuality));
      return file;
    };
    std::string body;
    // Only a valid background index is drawn. A copy of the page without items makes the renderer
    // paint the background alone, at page size.
    if (page.background >= 0 && size_t(page.background) < report.Pictures().size()) {
      TPreparedPage backgroundOnly = page;
      backgroundOnly.items.clear();
      const QImage image = RenderPageImage(renderer, report, backgroundOnly, kHtmlPictureDpi);
      body += ImageTag(writeJpeg(image, "_bg"), 0, 0, page.width, page.height);
    }
    for (size_t i = 0; i < page.items.size(); ++i) {
      const TPreparedItem& item = page.items[i];
      switch (item.kind) {
        case TObjectKind::Text: body += TextDiv(item); break;
        case TObjectKind::Line: body += LineDiv(item); break;
        case TObjectKind::Rectangle: body += RectangleDiv(item); break;
        case TObjectKind::Picture:
        case TObjectKind::Barcode:
        case TObjectKind::CheckBox: {
          const QImage image = RenderItemImage(renderer, report, item, kHtmlPictureDpi);
          // The suffix is the item's position plus one, so picture names are unique within a page.
          body += ImageTag(writeJpeg(image, "_" + std::to_string(i + 1)), item.x, item.y, item.w, item.h);
          break;
        }
      }
    }
    std::string html =
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + title + " - " +
        std::to_string(p + 1) + "/" + std::to_string(count) +
        "</title>\n<style>\nbody{margin:0;background:#eee}\n.nav{margin:8px;text-align:center;font-size:12pt}\n"
        ".page{position:relative;margin:8px auto;background:#fff;overflow:hidden}\n"
        ".page div,.page img{position:absolute;box-sizing:border-box;margin:0}\n.t{white-space:pre}\n</style>\n"
        "</head>\n<body>\n" +
        Links(fileName, p, count) + "<div class=\"page\" style=\"width:" + Mm(page.width) + ";height:" +
        Mm(page.height) + "\">\n" + body + "</div>\n</body>\n</html>\n";
    // Pages are named with the same ExportPageFileName that Links uses, so the navigation links
    // point at these files.
    WriteExportFile(ExportPageFileName(fileName, p), QByteArray::fromStdString(html));
  }
}

}  // namespace quillo
