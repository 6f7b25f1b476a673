#pragma once
// Fonts of report texts on this machine. Templates carry Windows family
// names ("宋体", "SimSun", "黑体", ...); they map to installed CJK fonts, and a
// family that is not installed takes the CJK default too, so every machine
// breaks and draws text with the same font. Sizes are set in pixels at one
// reference resolution with hinting off: widths then scale with the device
// and never depend on it.
#include <QFont>
#include <QString>

#include "report/ReportTemplate.h"

namespace quillo {

// Text is measured and laid out at this resolution: 1 unit = 1/720 inch.
inline constexpr double kReferenceDpi = 720;
inline constexpr double kReferenceUnitsPerMm = kReferenceDpi / 25.4;

// The CJK font every Windows Chinese family maps to.
inline constexpr const char* kDefaultCjkFamily = "WenQuanYi Micro Hei";
inline constexpr const char* kDefaultCjkFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Registers the WenQuanYi Micro Hei file with the application's fonts (once);
// false when the file is missing or unreadable.
bool RegisterReportFonts();

// The installed family that draws family: the substitution table for Windows
// names, the family itself when installed, else the CJK default.
QString ResolveFontFamily(const std::string& family);

// The font of a report text at the reference resolution.
QFont ReferenceFont(const TReportFont& font);

}  // namespace quillo
