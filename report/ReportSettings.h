#pragma once
// A template's print settings, kept in the registry under
// "Software\Quillo\ReportSettings\" + the report's name: the print offsets as
// text values "mmPrintOffsetLeft" and "mmPrintOffsetTop" (mm; text that is no
// number reads as 0), the printer "PrinterName" (text), "Copies" and
// "Collate" (integers).
#include <string>

namespace quillo {

inline constexpr const char* kReportSettingsKey = "\\Software\\Quillo\\ReportSettings\\";
inline constexpr const char* kOffsetLeftValue = "mmPrintOffsetLeft";
inline constexpr const char* kOffsetTopValue = "mmPrintOffsetTop";
inline constexpr const char* kPrinterValue = "PrinterName";
inline constexpr const char* kCopiesValue = "Copies";
inline constexpr const char* kCollateValue = "Collate";

struct TReportSettings {
  std::string printer;  // empty: not chosen
  int copies = 0;       // 0: not chosen
  bool collate = true;
  double offsetLeft = 0;
  double offsetTop = 0;
  bool operator==(const TReportSettings&) const = default;
};

// The settings saved under name; values missing or of another type read as
// the defaults. An empty name or a missing key gives the defaults.
TReportSettings LoadReportSettings(const std::string& name);
// Writes all five values, creating the key.
void SaveReportSettings(const std::string& name, const TReportSettings& settings);

}  // namespace quillo
