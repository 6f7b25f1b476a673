#pragma once
// The template model: one page with its size and margins, an optional
// background picture (the scanned courier form), the declared variables, the
// bands of a list report and the objects placed absolutely on the page.
// Lengths are millimetres; positions of band objects are relative to the
// band (x from the left margin), page objects to the page's top-left corner.
#include <cstdint>
#include <string>
#include <vector>

#include "report/ReportPicture.h"

namespace quillo {

enum TBandKind {
  btReportTitle, btPageHeader, btColumnHeader, btMasterData, btMasterFooter, btPageFooter, btReportSummary
};

enum class TObjectKind { Text, Line, Rectangle, Picture, Barcode, CheckBox };
enum class THAlign { Left, Center, Right };
enum class TVAlign { Top, Middle, Bottom };
enum class TBarcodeKind { Code128, Code128B, Code39, Ean13, QrCode, Pdf417, DataMatrix };

// Colours as 0xRRGGBB.
using TReportColor = uint32_t;
inline constexpr TReportColor kBlack = 0x000000;
inline constexpr TReportColor kWhite = 0xFFFFFF;

// Shrink-to-fit stops at this font size unless the object sets its own.
inline constexpr double kDefaultShrinkMinSize = 4;
inline constexpr double kMinFontSize = 0.5;  // points

struct TReportFont {
  std::string name = "宋体";
  double size = 10;  // points
  bool bold = false;
  bool italic = false;
  bool underline = false;
  TReportColor color = kBlack;
  bool operator==(const TReportFont&) const = default;
};

struct TReportFrame {
  bool left = false, top = false, right = false, bottom = false;
  double width = 0.2;  // mm
  TReportColor color = kBlack;
  bool Any() const { return left || top || right || bottom; }
  bool operator==(const TReportFrame&) const = default;
};

// Every object kind in one record; each kind uses the fields its comment names.
struct TReportObject {
  TObjectKind kind = TObjectKind::Text;
  std::string name;
  double x = 0, y = 0, w = 0, h = 0;  // a line runs from (x, y) to (x + w, y + h)
  std::string visible;                // expression; empty = always shown

  // Text: content with [expression]s. Barcode: its data. CheckBox: the
  // expression that checks it.
  std::string text;
  TReportFont font;                   // text, barcode's text line
  bool hasFill = false;               // text, rectangle
  TReportColor fill = kWhite;
  THAlign align = THAlign::Left;      // text
  TVAlign valign = TVAlign::Top;      // text
  bool wrap = true;                   // text
  bool stretch = false;               // text: grows with its lines; picture: fills the box
  bool shrinkToFit = false;           // text: smaller font until it fits
  double shrinkMinSize = kDefaultShrinkMinSize;           // text: the smallest size shrinking goes down to (points)
  int rotation = 0;                   // text, barcode: 0, 90, 180 or 270 degrees anticlockwise
  TReportFrame frame;                 // text, picture, check box

  double lineWidth = 0.2;             // line, rectangle (mm)
  TReportColor lineColor = kBlack;    // line, rectangle, barcode bars, check box mark

  int picture = -1;                   // picture: index into the template's pictures
  bool keepAspect = true;             // picture
  bool center = true;                 // picture

  TBarcodeKind symbology = TBarcodeKind::Code128;  // barcode
  bool showText = true;               // barcode: the text line under linear codes
  double moduleWidth = 0;             // barcode: mm per module; 0 fits the box

  bool operator==(const TReportObject&) const = default;
};

struct TReportBand {
  TBandKind kind = btMasterData;
  std::string name;
  double height = 10;
  bool stretch = false;        // grows with stretching text objects
  bool newPageBefore = false;  // starts a new page (not on an empty page)
  std::string visible;         // expression; a hidden band takes no room
  std::string dataSet;         // master data: the dataset link's name; empty prints once
  std::vector<TReportObject> objects;
  bool operator==(const TReportBand&) const = default;
};

struct TReportVariableDecl {
  std::string category;
  std::string name;
  bool operator==(const TReportVariableDecl&) const = default;
};

struct TReportPage {
  double width = 210, height = 297;  // the paper, portrait
  bool landscape = false;            // turns the paper: width and height swap
  double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
  int background = -1;               // index into the template's pictures
  // The background's place: moved by left and top (mm) and scaled (percent)
  // from the size at which it covers the page.
  double backgroundLeft = 0, backgroundTop = 0, backgroundScale = 100;
  double PageWidth() const { return landscape ? height : width; }
  double PageHeight() const { return landscape ? width : height; }
  bool operator==(const TReportPage&) const = default;
};

// The background's offsets (mm, either way) and scale (percent) at most.
inline constexpr double kMaxBackgroundOffset = 10000;
inline constexpr double kMinBackgroundScale = 1, kMaxBackgroundScale = 10000;

struct TReportTemplate {
  TReportPage page;
  // 套打: the background shows in design and preview but is not printed.
  bool overlayPrint = false;
  std::vector<TReportVariableDecl> variables;
  std::vector<TReportBand> bands;
  std::vector<TReportObject> objects;  // placed absolutely on every page
  std::vector<TPictureRef> pictures;

  // Index of a picture with these bytes, adding it when new.
  int AddPicture(TPictureRef picture);
  bool operator==(const TReportTemplate& other) const;
};

inline constexpr size_t kMaxTemplateBytes = 64u << 20;
inline constexpr size_t kMaxTemplateObjects = 20000;

}  // namespace quillo
