/*
 * Reads and writes a template's print settings under kReportSettingsKey plus the report's name,
 * turning any value that cannot be used into the TReportSettings default.
 */
#include "report/ReportSettings.h"

#include <cmath>

#include "platform/text/NumberText.h"
#include "platform/ports/Registry.h"

namespace quillo {
namespace {

double Millimetres(const std::string& text) {
  double value = 0;
  // Text that is not a number, is not finite, or is 1000 mm or more in either direction reads as
  // 0.
  return TryStrToFloat(text, value) && std::isfinite(value) && std::fabs(value) < 1000 ? value : 0;
}

}  // namespace

TReportSettings LoadReportSettings(const std::string& name) {
  TReportSettings s;
  if (name.empty()) return s;
  TRegistry reg;
  if (!reg.OpenKey(std::string(kReportSettingsKey) + name, false)) return s;
  auto text = [&](const char* value) -> std::string {
    return reg.GetDataType(value) == TRegDataType::rdString ? reg.ReadString(value) : std::string();
  };
  auto integer = [&](const char* value, int fallback) {
    return reg.GetDataType(value) == TRegDataType::rdInteger ? reg.ReadInteger(value) : fallback;
  };
  s.offsetLeft = Millimetres(text(kOffsetLeftValue));
  s.offsetTop = Millimetres(text(kOffsetTopValue));
  s.printer = text(kPrinterValue);
  const int copies = integer(kCopiesValue, 0);
  // A copy count outside 1 to 999 becomes 0, meaning not chosen.
  s.copies = copies >= 1 && copies <= 999 ? copies : 0;
  // Collate reads as true when the value is missing or of another type.
  s.collate = integer(kCollateValue, 1) != 0;
  return s;
}

void SaveReportSettings(const std::string& name, const TReportSettings& s) {
  if (name.empty()) return;
  TRegistry reg;
  reg.OpenKey(std::string(kReportSettingsKey) + name, true);
  reg.WriteString(kOffsetLeftValue, FloatToStr(s.offsetLeft));
  reg.WriteString(kOffsetTopValue, FloatToStr(s.offsetTop));
  reg.WriteString(kPrinterValue, s.printer);
  reg.WriteInteger(kCopiesValue, s.copies);
  reg.WriteInteger(kCollateValue, s.collate ? 1 : 0);
}

}  // namespace quillo
