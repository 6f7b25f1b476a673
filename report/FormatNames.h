#pragma once
// The words the formats use for enumerations and colours, both ways; shared
// by the template format and the prepared-report file.
#include <string>

#include "report/JsonFields.h"
#include "report/ReportTemplate.h"

namespace quillo {

// Names of the kinds as the formats write them.
const char* BandKindName(TBandKind kind);
const char* ObjectKindName(TObjectKind kind);

}  // namespace quillo

namespace quillo::format {

const char* AlignName(THAlign align);
const char* VAlignName(TVAlign align);
const char* BarcodeName(TBarcodeKind kind);
std::string ColorText(TReportColor color);  // "#rrggbb"

TBandKind ReadBandKind(TJsonFields& f, const char* key);
TObjectKind ReadObjectKind(TJsonFields& f, const char* key);
THAlign ReadAlign(TJsonFields& f, const char* key);
TVAlign ReadVAlign(TJsonFields& f, const char* key);
TBarcodeKind ReadBarcode(TJsonFields& f, const char* key);
TReportColor ReadColor(TJsonFields& f, const char* key);
int ReadRotation(TJsonFields& f, const char* key);

nlohmann::ordered_json FontJson(const TReportFont& font);
TReportFont ReadFont(TJsonFields& f, const char* key);
nlohmann::ordered_json FrameJson(const TReportFrame& frame);
TReportFrame ReadFrame(TJsonFields& f, const char* key);

// Limits of lengths in mm.
inline constexpr double kMaxMm = 10000;
inline constexpr double kMaxFontSize = 1000;  // points
inline constexpr double kMaxLineWidth = 100;

// "fill": a colour or null for none.
template <typename Json, typename T>
Json FillJson(const T& o) {
  return o.hasFill ? Json(ColorText(o.fill)) : Json(nullptr);
}

template <typename T>
void ReadFill(TJsonFields& f, T& o) {
  o.hasFill = !f.Raw("fill").is_null();
  if (o.hasFill) o.fill = ReadColor(f, "fill");
}

// The keys of lines, rectangles and pictures, stored alike by templates and
// prepared reports. False for other kinds.
template <typename Json, typename T>
bool PutShapeKeys(Json& j, const T& o) {
  switch (o.kind) {
    case TObjectKind::Line:
    case TObjectKind::Rectangle:
      j["lineWidth"] = o.lineWidth;
      j["lineColor"] = ColorText(o.lineColor);
      if (o.kind == TObjectKind::Rectangle) j["fill"] = FillJson<Json>(o);
      return true;
    case TObjectKind::Picture:
      j["picture"] = o.picture;
      j["stretch"] = o.stretch;
      j["keepAspect"] = o.keepAspect;
      j["center"] = o.center;
      j["frame"] = FrameJson(o.frame);
      return true;
    default:
      return false;
  }
}

template <typename T>
bool ReadShapeKeys(TJsonFields& f, T& o, size_t pictureCount) {
  switch (o.kind) {
    case TObjectKind::Line:
    case TObjectKind::Rectangle:
      o.lineWidth = f.Number("lineWidth", 0, kMaxLineWidth);
      o.lineColor = ReadColor(f, "lineColor");
      if (o.kind == TObjectKind::Rectangle) ReadFill(f, o);
      return true;
    case TObjectKind::Picture:
      o.picture = f.Integer("picture", -1, 1000000);
      if (o.picture >= int(pictureCount)) f.Fail("picture", "no picture " + std::to_string(o.picture));
      o.stretch = f.Bool("stretch");
      o.keepAspect = f.Bool("keepAspect");
      o.center = f.Bool("center");
      o.frame = ReadFrame(f, "frame");
      return true;
    default:
      return false;
  }
}

// The background's place (TReportPage, TPreparedPage): each key only when off
// its default, so pages that do not move or scale it keep their bytes.

template <typename Json, typename T>
void PutBackgroundPlace(Json& j, const T& page) {
  if (page.backgroundLeft != 0) j["backgroundLeft"] = page.backgroundLeft;
  if (page.backgroundTop != 0) j["backgroundTop"] = page.backgroundTop;
  if (page.backgroundScale != 100) j["backgroundScale"] = page.backgroundScale;
}

template <typename T>
void ReadBackgroundPlace(TJsonFields& f, T& page) {
  page.backgroundLeft = f.Number("backgroundLeft", -kMaxBackgroundOffset, kMaxBackgroundOffset, 0);
  page.backgroundTop = f.Number("backgroundTop", -kMaxBackgroundOffset, kMaxBackgroundOffset, 0);
  page.backgroundScale = f.Number("backgroundScale", kMinBackgroundScale, kMaxBackgroundScale, 100);
}

}  // namespace quillo::format
