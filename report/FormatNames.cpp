/*
 * Translates report enumerations, colours, fonts and frames to and from the words and JSON objects
 * that the file formats use. Each enumeration is stored as the word at its numeric value in a
 * names array: reading returns the index of the matching word, and writing indexes the array by
 * the enum value. The enums and arrays must therefore list their values in the same order. Readers
 * go through TJsonFields, which throws EReportError with the location and key on any bad value.
 */
#include "report/FormatNames.h"

#include <cstdio>

namespace quillo::format {
namespace {

// Matching is exact and case-sensitive. For example, "center" in kAligns gives value 1, while
// "Center" fails as an unknown value.
template <typename E, size_t N>
E ReadWord(TJsonFields& f, const char* key, const char* const (&names)[N], const char* what = "value") {
  const std::string word = f.Text(key);
  for (size_t i = 0; i < N; ++i)
    if (word == names[i]) return static_cast<E>(i);
  f.Fail(key, std::string("unknown ") + what + " '" + word + "'");
}

constexpr const char* kBandKinds[] = {"reportTitle",  "pageHeader", "columnHeader", "masterData",
                                      "masterFooter", "pageFooter", "reportSummary"};
constexpr const char* kObjectKinds[] = {"text", "line", "rectangle", "picture", "barcode", "checkBox"};
constexpr const char* kAligns[] = {"left", "center", "right"};
constexpr const char* kVAligns[] = {"top", "middle", "bottom"};
constexpr const char* kBarcodes[] = {"code128", "code128B", "code39", "ean13", "qr", "pdf417", "dataMatrix"};

}  // namespace

TBandKind ReadBandKind(TJsonFields& f, const char* key) { return ReadWord<TBandKind>(f, key, kBandKinds, "band kind"); }
TObjectKind ReadObjectKind(TJsonFields& f, const char* key) { return ReadWord<TObjectKind>(f, key, kObjectKinds, "object kind"); }

// There is no range check: the enum value must be a valid index into the array.
const char* AlignName(THAlign align) { return kAligns[int(align)]; }
const char* VAlignName(TVAlign align) { return kVAligns[int(align)]; }
const char* BarcodeName(TBarcodeKind kind) { return kBarcodes[int(kind)]; }

THAlign ReadAlign(TJsonFields& f, const char* key) { return ReadWord<THAlign>(f, key, kAligns); }
TVAlign ReadVAlign(TJsonFields& f, const char* key) { return ReadWord<TVAlign>(f, key, kVAligns); }
TBarcodeKind ReadBarcode(TJsonFields& f, const char* key) { return ReadWord<TBarcodeKind>(f, key, kBarcodes); }

std::string ColorText(TReportColor color) {
  char text[8];
  // Only the low 24 bits are written, as six lower-case hex digits, which ReadColor accepts back.
  // The buffer holds the 7 characters plus the terminator.
  std::snprintf(text, sizeof text, "#%06x", unsigned(color & 0xFFFFFF));
  return text;
}

TReportColor ReadColor(TJsonFields& f, const char* key) {
  const std::string text = f.Text(key);
  // Only lower-case hex is accepted, so "#FFFFFF" fails while "#ffffff" reads as 0xffffff.
  if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdef", 1) != std::string::npos)
    f.Fail(key, "a colour \"#rrggbb\" is expected");
  return TReportColor(std::stoul(text.substr(1), nullptr, 16));
}

int ReadRotation(TJsonFields& f, const char* key) {
  // The range 0..270 is checked first, then the multiple of 90, so 45 and 300 both fail.
  const int r = f.Integer(key, 0, 270);
  if (r % 90 != 0) f.Fail(key, "rotation must be 0, 90, 180 or 270");
  return r;
}

nlohmann::ordered_json FontJson(const TReportFont& font) {
  nlohmann::ordered_json j;
  j["name"] = font.name;
  j["size"] = font.size;
  j["bold"] = font.bold;
  j["italic"] = font.italic;
  j["underline"] = font.underline;
  j["color"] = ColorText(font.color);
  return j;
}

TReportFont ReadFont(TJsonFields& outer, const char* key) {
  // A nested reader whose location extends the outer one with the key, for error messages.
  TJsonFields f(outer.Object(key), outer.Where() + ", " + key);
  TReportFont font;
  font.name = f.Text("name");
  font.size = f.Number("size", kMinFontSize, kMaxFontSize);
  font.bold = f.Bool("bold");
  font.italic = f.Bool("italic");
  font.underline = f.Bool("underline");
  font.color = ReadColor(f, "color");
  // Must come after all reads, because only the keys read so far count as known.
  f.CheckNoOtherKeys();
  return font;
}

nlohmann::ordered_json FrameJson(const TReportFrame& frame) {
  nlohmann::ordered_json j;
  j["left"] = frame.left;
  j["top"] = frame.top;
  j["right"] = frame.right;
  j["bottom"] = frame.bottom;
  j["width"] = frame.width;
  j["color"] = ColorText(frame.color);
  return j;
}

TReportFrame ReadFrame(TJsonFields& outer, const char* key) {
  TJsonFields f(outer.Object(key), outer.Where() + ", " + key);
  TReportFrame frame;
  frame.left = f.Bool("left");
  frame.top = f.Bool("top");
  frame.right = f.Bool("right");
  frame.bottom = f.Bool("bottom");
  frame.width = f.Number("width", 0, kMaxLineWidth);
  frame.color = ReadColor(f, "color");
  f.CheckNoOtherKeys();
  return frame;
}

}  // namespace quillo::format

namespace quillo {
const char* BandKindName(TBandKind kind) { return format::kBandKinds[int(kind)]; }
const char* ObjectKindName(TObjectKind kind) { return format::kObjectKinds[int(kind)]; }
}  // namespace quillo
