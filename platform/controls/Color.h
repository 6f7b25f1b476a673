#pragma once
// Colours as the platform writes them: 0x00BBGGRR for a colour of its own,
// or a system colour (top byte 0xFF, low byte the system's colour index) that
// the widget layer resolves from the desktop's palette.
#include <cstdint>

namespace quillo {

using TColor = std::uint32_t;

constexpr TColor RGBColor(int r, int g, int b) {
  return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}
constexpr int RedOf(TColor c) { return int(c & 0xFF); }
constexpr int GreenOf(TColor c) { return int((c >> 8) & 0xFF); }
constexpr int BlueOf(TColor c) { return int((c >> 16) & 0xFF); }
constexpr bool IsSystemColor(TColor c) { return (c & 0xFF000000u) == 0xFF000000u; }

// The control's own colour: nothing is painted over it.
constexpr TColor clDefault = 0x20000000;

constexpr TColor clWindow = 0xFF000005;   // background of text and lists
constexpr TColor clBtnFace = 0xFF00000F;  // background of buttons and panels
constexpr TColor clMenuBar = 0xFF00001E;  // the menu bar

constexpr TColor clBlack = RGBColor(0, 0, 0);
constexpr TColor clWhite = RGBColor(255, 255, 255);
constexpr TColor clRed = RGBColor(255, 0, 0);
constexpr TColor clLime = RGBColor(0, 255, 0);
constexpr TColor clYellow = RGBColor(255, 255, 0);
constexpr TColor clAqua = RGBColor(0, 255, 255);
constexpr TColor clTeal = RGBColor(0, 128, 128);
constexpr TColor clGray = RGBColor(128, 128, 128);

}  // namespace quillo
