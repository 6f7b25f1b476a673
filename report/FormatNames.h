#pragma once
// The words the formats use for enumerations and colours, both ways; shared
// by the template format and the prepared-report file.
#include <string>

#include "report/JsonFields.h"
#include "report/ReportTemplate.h"

namespace quillo::format {

const char* AlignName(THAlign align);
const char* VAlignName(TVAlign align);
const char* BarcodeName(TBarcodeKind kind);
std::string ColorText(TReportColor color);  // "#rrggbb"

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

}  // namespace quillo::format
