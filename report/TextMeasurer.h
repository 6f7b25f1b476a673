#pragma once
// How wide text is: the port the layout breaks lines through. Here the
// fixed-advance measurer (ASCII half an em, every other character a full em),
// which needs no fonts; the Qt drawing installs one that asks the real fonts.
// Prepared pages keep the broken lines, so every output breaks alike.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports/PortSlot.h"
#include "report/ReportTemplate.h"

namespace quillo {

inline constexpr double kMmPerPoint = 25.4 / 72;

class TTextMeasurer {
 public:
  virtual ~TTextMeasurer() = default;
  // Width of text on one line, in mm.
  virtual double TextWidth(const TReportFont& font, std::string_view text) = 0;
  // Distance between the tops of two lines, in mm.
  virtual double LineHeight(const TReportFont& font) = 0;
};

class TFixedAdvanceMeasurer : public TTextMeasurer {
 public:
  double TextWidth(const TReportFont& font, std::string_view text) override;
  double LineHeight(const TReportFont& font) override { return font.size * kMmPerPoint * 1.2; }
};

// The installed measurer (InstallPort<TTextMeasurer>); the fixed-advance
// one when none is.
TTextMeasurer& TextMeasurer();
using ScopedTextMeasurer = ScopedPort<TTextMeasurer>;

// Breaks text into lines at its line breaks and, with wrap, wherever a line
// grows wider than width: after a blank where the line has one, else between
// any two characters (Chinese text has no blanks). A line always keeps at
// least one character. Stops after maxLines lines.
std::vector<std::string> BreakLines(TTextMeasurer& measurer, const TReportFont& font, std::string_view text,
                                    double width, bool wrap, size_t maxLines = SIZE_MAX);

}  // namespace quillo
