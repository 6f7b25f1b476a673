#pragma once
// Column widths in a grid layout are pixels at the original program's small
// font (6 px a digit or Latin letter, 12 px a Chinese character). Shown with
// this platform's larger font they would clip their texts, so a grid shows
// each layout width times the scale of its font, and takes a width the
// person drags back in the layout's own units: stored layouts keep their
// numbers and stay readable by the original.
class QFontMetrics;

namespace quillo {

// How much wider than the original's this font draws, never below 1.
double ColumnWidthScale(const QFontMetrics& metrics);

// Qt's cells keep a wider margin around their text than the original's.
inline constexpr int kExtraCellMargin = 4;

inline int ShownColumnWidth(int layoutWidth, double scale) { return int(layoutWidth * scale + 0.5) + kExtraCellMargin; }
inline int LayoutColumnWidth(int shownWidth, double scale) {
  return int((shownWidth - kExtraCellMargin) / scale + 0.5);
}

}  // namespace quillo
