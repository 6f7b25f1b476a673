#pragma once
// Small builders for the delivered templates: texts, labels, boxes and
// lines placed in mm, in the look every delivered template shares.
#include <string>

#include "report/ReportTemplate.h"

namespace quillo::templates {

inline constexpr TReportColor kHeaderFill = 0xE8E8E8;
inline constexpr TReportColor kLabelGrey = 0x505050;

// A value: 宋体 at size points, top-left, wrapping.
inline TReportObject Value(std::string name, double x, double y, double w, double h, std::string text,
                           double size = 10, bool bold = false, THAlign align = THAlign::Left) {
  TReportObject o;
  o.kind = TObjectKind::Text;
  o.name = std::move(name);
  o.x = x, o.y = y, o.w = w, o.h = h;
  o.text = std::move(text);
  o.font.name = "宋体";
  o.font.size = size;
  o.font.bold = bold;
  o.align = align;
  o.valign = TVAlign::Top;
  return o;
}

// One line that shrinks its font until the value fits.
inline TReportObject Fitted(TReportObject o) {
  o.shrinkToFit = true;
  return o;
}

// An address or a goods list: several lines that shrink together until they
// fit their box, down to a size still readable on a 203 dpi label.
inline TReportObject FittedBlock(TReportObject o) {
  o.shrinkToFit = true;
  o.shrinkMinSize = 5;
  return o;
}

// A small grey caption in front of a value.
inline TReportObject Label(std::string name, double x, double y, double w, std::string text, double size = 8) {
  TReportObject o = Value(std::move(name), x, y, w, size * 0.5, std::move(text), size);
  o.font.name = "黑体";
  o.font.color = kLabelGrey;
  o.wrap = false;
  return o;
}

inline TReportObject Box(std::string name, double x, double y, double w, double h, double lineWidth = 0.3) {
  TReportObject o;
  o.kind = TObjectKind::Rectangle;
  o.name = std::move(name);
  o.x = x, o.y = y, o.w = w, o.h = h;
  o.lineWidth = lineWidth;
  return o;
}

inline TReportObject HLine(std::string name, double x, double y, double w, double lineWidth = 0.3) {
  TReportObject o;
  o.kind = TObjectKind::Line;
  o.name = std::move(name);
  o.x = x, o.y = y, o.w = w, o.h = 0;
  o.lineWidth = lineWidth;
  return o;
}

inline TReportObject VLine(std::string name, double x, double y, double h, double lineWidth = 0.3) {
  TReportObject o = HLine(std::move(name), x, y, 0, lineWidth);
  o.w = 0;
  o.h = h;
  return o;
}

inline TReportObject Code128(std::string name, double x, double y, double w, double h, std::string data) {
  TReportObject o;
  o.kind = TObjectKind::Barcode;
  o.name = std::move(name);
  o.x = x, o.y = y, o.w = w, o.h = h;
  o.symbology = TBarcodeKind::Code128;
  o.text = std::move(data);
  o.showText = true;
  o.font.name = "宋体";
  o.font.size = 9;
  return o;
}

// A cell of a table row: a framed box (filled for headers) and its text
// inset by 1 mm, shrinking to fit, so rows keep their height and the frames
// line up.
inline void AddCell(std::vector<TReportObject>& objects, const std::string& name, double x, double w, double h,
                    std::string text, THAlign align, bool header = false) {
  TReportObject box = Box(name + "框", x, 0, w, h, 0.2);
  if (header) {
    box.hasFill = true;
    box.fill = kHeaderFill;
  }
  objects.push_back(box);
  TReportObject o = Value(name, x + 1, 0, w - 2, h, std::move(text), 9, header, align);
  o.valign = TVAlign::Middle;
  o.shrinkToFit = true;
  if (header) o.font.name = "黑体";
  objects.push_back(o);
}

inline TReportBand Band(TBandKind kind, std::string name, double height, std::string dataSet = {}) {
  TReportBand b;
  b.kind = kind;
  b.name = std::move(name);
  b.height = height;
  b.dataSet = std::move(dataSet);
  return b;
}

}  // namespace quillo::templates
