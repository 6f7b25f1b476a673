/*
 * Turns the template model into JSON text and reads such text back with strict checks.
 * WriteTemplate emits keys in a fixed order through ordered_json. ReadTemplate first goes through
 * Parse, which limits size and nesting, refuses duplicate keys and reports syntax errors by line
 * and column. It then reads each part with TJsonFields readers that name the object and key in any
 * error. Pictures are read before the page, bands and objects so every picture index can be
 * checked against their count, and pixel limits are checked last.
 */
#include "report/TemplateFormat.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "report/Base64.h"
#include "report/FormatNames.h"
#include "report/JsonFields.h"
#include "report/ReportError.h"

namespace quillo {
namespace {

using ojson = nlohmann::ordered_json;
using namespace format;

// Bounds on list lengths and nesting depth, so a damaged file cannot make the reader allocate or
// recurse without limit.
constexpr size_t kMaxBands = 1000;
constexpr size_t kMaxPictures = 1000;
constexpr size_t kMaxVariables = 20000;
constexpr int kMaxNesting = 32;

ojson ObjectJson(const TReportObject& o) {
  ojson j;
  j["kind"] = ObjectKindName(o.kind);
  j["name"] = o.name;
  j["x"] = o.x;
  j["y"] = o.y;
  j["w"] = o.w;
  j["h"] = o.h;
  j["visible"] = o.visible;
  // When PutShapeKeys reports that it has written the object's own keys, the switch is skipped;
  // only Text, Barcode and CheckBox are written below.
  if (PutShapeKeys(j, o)) return j;
  switch (o.kind) {
    case TObjectKind::Text:
      j["text"] = o.text;
      j["font"] = FontJson(o.font);
      j["fill"] = FillJson<ojson>(o);
      j["align"] = AlignName(o.align);
      j["valign"] = VAlignName(o.valign);
      j["wrap"] = o.wrap;
      j["stretch"] = o.stretch;
      j["shrinkToFit"] = o.shrinkToFit;
      // Written only off its default, so older templates keep their bytes.
      if (o.shrinkMinSize != kDefaultShrinkMinSize) j["shrinkMinSize"] = o.shrinkMinSize;
      j["rotation"] = o.rotation;
      j["frame"] = FrameJson(o.frame);
      break;
    case TObjectKind::Barcode:
      j["symbology"] = BarcodeName(o.symbology);
      // A barcode's data and a check box's expression both live in text, written under different
      // keys.
      j["data"] = o.text;
      j["showText"] = o.showText;
      j["moduleWidth"] = o.moduleWidth;
      j["rotation"] = o.rotation;
      j["font"] = FontJson(o.font);
      j["lineColor"] = ColorText(o.lineColor);
      break;
    case TObjectKind::CheckBox:
      j["checked"] = o.text;
      j["lineColor"] = ColorText(o.lineColor);
      j["frame"] = FrameJson(o.frame);
      break;
    default:
      break;
  }
  return j;
}

TReportObject ReadObject(const nlohmann::json& value, const std::string& place, size_t pictureCount) {
  TJsonFields probe(value, place);
  // Name the object by its own name once it is known.
  std::string where = place;
  if (auto it = value.find("name"); it != value.end() && it->is_string() && !it->get<std::string>().empty())
    where = it->get<std::string>();
  TJsonFields f(value, where);
  TReportObject o;
  o.kind = ReadObjectKind(f, "kind");
  o.name = f.Text("name");
  o.x = f.Number("x", -kMaxMm, kMaxMm);
  o.y = f.Number("y", -kMaxMm, kMaxMm);
  // Only lines may have a negative w or h, since a line runs from (x, y) to (x + w, y + h); every
  // other kind needs sizes of 0 or more.
  const double minSize = o.kind == TObjectKind::Line ? -kMaxMm : 0;
  o.w = f.Number("w", minSize, kMaxMm);
  o.h = f.Number("h", minSize, kMaxMm);
  o.visible = f.Text("visible");
  if (ReadShapeKeys(f, o, pictureCount)) {
    f.CheckNoOtherKeys();
    return o;
  }
  switch (o.kind) {
    case TObjectKind::Text:
      o.text = f.Text("text");
      o.font = ReadFont(f, "font");
      ReadFill(f, o);
      o.align = ReadAlign(f, "align");
      o.valign = ReadVAlign(f, "valign");
      o.wrap = f.Bool("wrap");
      o.stretch = f.Bool("stretch");
      o.shrinkToFit = f.Bool("shrinkToFit");
      // The fourth argument is given because the writer leaves this key out when it holds
      // kDefaultShrinkMinSize.
      o.shrinkMinSize = f.Number("shrinkMinSize", kMinFontSize, kMaxFontSize, kDefaultShrinkMinSize);
      o.rotation = ReadRotation(f, "rotation");
      o.frame = ReadFrame(f, "frame");
      break;
    case TObjectKind::Barcode:
      o.symbology = ReadBarcode(f, "symbology");
      o.text = f.Text("data");
      o.showText = f.Bool("showText");
      o.moduleWidth = f.Number("moduleWidth", 0, 100);
      o.rotation = ReadRotation(f, "rotation");
      o.font = ReadFont(f, "font");
      o.lineColor = ReadColor(f, "lineColor");
      break;
    case TObjectKind::CheckBox:
      o.text = f.Text("checked");
      o.lineColor = ReadColor(f, "lineColor");
      o.frame = ReadFrame(f, "frame");
      break;
    default:
      break;
  }
  f.CheckNoOtherKeys();
  return o;
}

void ReadObjects(TJsonFields& f, const char* key, const std::string& place, size_t pictureCount, size_t& total,
                 std::vector<TReportObject>& out) {
  const nlohmann::json& list = f.Array(key, kMaxTemplateObjects);
  // The total runs across every band and the page's own objects, so the limit covers the whole
  // template: 15000 band objects followed by 6000 page objects fail at the page list.
  total += list.size();
  if (total > kMaxTemplateObjects)
    f.Fail(key, "more than " + std::to_string(kMaxTemplateObjects) + " objects in the template");
  for (size_t i = 0; i < list.size(); ++i)
    out.push_back(ReadObject(list[i], place + " object " + std::to_string(i + 1), pictureCount));
}

TReportPage ReadPage(TJsonFields& outer, size_t pictureCount) {
  TJsonFields f(outer.Object("page"), "page");
  TReportPage page;
  page.width = f.Number("width", 1, kMaxMm);
  page.height = f.Number("height", 1, kMaxMm);
  page.landscape = f.Bool("landscape");
  page.marginLeft = f.Number("marginLeft", 0, kMaxMm);
  page.marginTop = f.Number("marginTop", 0, kMaxMm);
  page.marginRight = f.Number("marginRight", 0, kMaxMm);
  page.marginBottom = f.Number("marginBottom", 0, kMaxMm);
  page.background = f.Integer("background", -1, int(kMaxPictures));
  // The range check allows up to kMaxPictures; this one ties the index to the pictures actually
  // read, so with 2 pictures a background of 2 fails, while -1 means none.
  if (page.background >= int(pictureCount)) f.Fail("background", "no picture " + std::to_string(page.background));
  ReadBackgroundPlace(f, page);
  f.CheckNoOtherKeys();
  return page;
}

// A picture too large to decode would vanish from the page: refused,
// naming what shows it (the page's background, an object) or its place in
// the list when nothing does.
void CheckPicturesCanBeDrawn(const TReportTemplate& t) {
  // The checks run in order: background, band objects, page objects, then the whole list. So a
  // picture is named by the first thing that shows it, and one that nothing shows is named by its
  // index.
  if (t.page.background >= 0) CheckPicturePixels(*t.pictures[size_t(t.page.background)], "page", "background");
  auto checkObjects = [&](const std::vector<TReportObject>& objects, const std::string& place) {
    for (size_t i = 0; i < objects.size(); ++i) {
      const TReportObject& o = objects[i];
      if (o.kind == TObjectKind::Picture && o.picture >= 0)
        CheckPicturePixels(*t.pictures[size_t(o.picture)],
                           o.name.empty() ? place + " object " + std::to_string(i + 1) : o.name, "picture");
    }
  };
  for (size_t b = 0; b < t.bands.size(); ++b)
    checkObjects(t.bands[b].objects, t.bands[b].name.empty() ? "band " + std::to_string(b + 1) : t.bands[b].name);
  checkObjects(t.objects, "page");
  for (size_t i = 0; i < t.pictures.size(); ++i)
    CheckPicturePixels(*t.pictures[i], "template", "pictures[" + std::to_string(i) + "]");
}

// Line and column (from 1) of a byte offset, for messages a person can follow.
std::string PlaceOf(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

EReportError NotATemplate() {
  EReportError error(kNotAReportTemplate);
  error.InChinese("它不是本程序的模板（可能是旧版软件的模板或别的文件）", kFetchTemplateAgain);
  return error;
}

nlohmann::json Parse(std::string_view bytes) {
  if (bytes.size() > kMaxTemplateBytes)
    throw EReportError("template of " + std::to_string(bytes.size()) + " bytes (at most 64 MiB)")
        .InChinese("模板有 " + std::to_string(bytes.size()) + " 字节，太大（最多 64 MiB）", kFetchTemplateAgain);
  // A UTF-8 byte-order mark and leading whitespace are skipped; anything but '{' after them means
  // not a template, which turns away empty input, arrays and bare values early.
  size_t start = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (start < bytes.size() && (bytes[start] == ' ' || bytes[start] == '\t' || bytes[start] == '\r' ||
                                  bytes[start] == '\n'))
    ++start;
  if (start >= bytes.size() || bytes[start] != '{') throw NotATemplate();
  // The keys seen in each open object, with the key the object stands under:
  // a key given twice is refused rather than the last one silently winning.
  struct OpenObject {
    std::set<std::string> keys;
    std::string under;
  };
  std::vector<OpenObject> open;
  std::string lastKey = "template";
  // The parser calls this for each event; it always returns true to keep every value and only
  // throws to reject.
  auto check = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    if (depth > kMaxNesting) throw EReportError("Damaged report template: nested too deeply");
    if (event == Event::object_start) {
      // An object stands under the last key read, so objects inside an array stand under the
      // array's key, e.g. each band under "bands".
      open.push_back({{}, open.empty() ? "template" : lastKey});
    } else if (event == Event::object_end) {
      if (!open.empty()) open.pop_back();
    } else if (event == Event::key && !open.empty()) {
      std::string key = parsed.get<std::string>();
      // For example, {"a":1,"a":2} fails on the second "a" and names "template" as the object.
      if (!open.back().keys.insert(key).second)
        throw EReportError("Damaged report template: the key \"" + key + "\" is given twice in one object (in " +
                           open.back().under + ")")
            .InChinese("模板已损坏，“" + open.back().under + "”中的“" + key + "”出现了两次", kFetchTemplateAgain);
      lastKey = std::move(key);
    }
    return true;
  };
  const std::string_view text = bytes.substr(start);
  try {
    return nlohmann::json::parse(text, check);
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's own text is for programmers; say where and what in ours.
    const size_t at = e.byte > 0 ? size_t(e.byte) - 1 : 0;
    const std::string place = PlaceOf(bytes, start + at);
    // An error at or past the end of text means the input stopped inside a value.
    if (at >= text.size())
      throw EReportError("Damaged report template: the text ends too early (" + place + ")")
          .InChinese("模板已损坏，内容不完整", kFetchTemplateAgain);
    throw EReportError("Damaged report template: not valid JSON at " + place)
        .InChinese("模板已损坏，内容读不懂", kFetchTemplateAgain);
  } catch (const nlohmann::json::out_of_range&) {
    throw EReportError("Damaged report template: a number too large to read");
  }
}

}  // namespace

std::string WriteTemplate(const TReportTemplate& t) {
  ojson j;
  // ReadTemplate requires exactly this format text and kTemplateVersion.
  j["format"] = "quillo-report";
  j["version"] = kTemplateVersion;
  ojson page;
  page["width"] = t.page.width;
  page["height"] = t.page.height;
  page["landscape"] = t.page.landscape;
  page["marginLeft"] = t.page.marginLeft;
  page["marginTop"] = t.page.marginTop;
  page["marginRight"] = t.page.marginRight;
  page["marginBottom"] = t.page.marginBottom;
  page["background"] = t.page.background;
  PutBackgroundPlace(page, t.page);
  j["page"] = std::move(page);
  j["overlayPrint"] = t.overlayPrint;
  ojson variables = ojson::array();
  for (const auto& v : t.variables) variables.push_back(ojson{{"category", v.category}, {"name", v.name}});
  j["variables"] = std::move(variables);
  ojson bands = ojson::array();
  for (const auto& b : t.bands) {
    ojson band;
    band["kind"] = BandKindName(b.kind);
    band["name"] = b.name;
    band["height"] = b.height;
    band["stretch"] = b.stretch;
    band["newPageBefore"] = b.newPageBefore;
    band["visible"] = b.visible;
    band["dataSet"] = b.dataSet;
    ojson objects = ojson::array();
    for (const auto& o : b.objects) objects.push_back(ObjectJson(o));
    band["objects"] = std::move(objects);
    bands.push_back(std::move(band));
  }
  j["bands"] = std::move(bands);
  ojson objects = ojson::array();
  for (const auto& o : t.objects) objects.push_back(ObjectJson(o));
  j["objects"] = std::move(objects);
  ojson pictures = ojson::array();
  for (const auto& p : t.pictures) pictures.push_back(Base64Encode(p->bytes));
  j["pictures"] = std::move(pictures);
  // Indented by one space; the strict handler makes dump throw on a string that is not valid UTF-8
  // instead of writing it.
  return j.dump(1, ' ', false, nlohmann::json::error_handler_t::strict) + "\n";
}

TReportTemplate ReadTemplate(std::string_view bytes) {
  const nlohmann::json doc = Parse(bytes);
  if (!doc.is_object()) throw NotATemplate();
  auto format = doc.find("format");
  // The format is checked before any field reader, so other JSON is reported as not a template
  // rather than as a damaged one.
  if (format == doc.end() || *format != "quillo-report") throw NotATemplate();
  TJsonFields f(doc, "template");
  f.Text("format");
  const nlohmann::json& version = f.Raw("version");
  // The version must be an integer JSON number; a float such as 3.0 is refused even if its value
  // matches.
  if (!version.is_number_integer() || version.get<int64_t>() != kTemplateVersion)
    f.Fail("version", "unsupported version " + version.dump());

  TReportTemplate t;
  // Pictures come first so the page background and picture objects can be checked against their
  // count.
  const nlohmann::json& pictures = f.Array("pictures", kMaxPictures);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string key = "pictures[" + std::to_string(i) + "]";
    if (!pictures[i].is_string()) f.Fail(key, "Base64 text is expected");
    auto bytes64 = Base64Decode(pictures[i].get<std::string>());
    if (!bytes64) f.Fail(key, "bad Base64");
    t.pictures.push_back(MakePicture(std::move(*bytes64), "template", key));
  }
  t.page = ReadPage(f, t.pictures.size());
  t.overlayPrint = f.Bool("overlayPrint");
  const nlohmann::json& variables = f.Array("variables", kMaxVariables);
  for (size_t i = 0; i < variables.size(); ++i) {
    TJsonFields v(variables[i], "variable " + std::to_string(i + 1));
    t.variables.push_back({v.Text("category"), v.Text("name")});
    v.CheckNoOtherKeys();
  }
  size_t objectCount = 0;
  const nlohmann::json& bands = f.Array("bands", kMaxBands);
  for (size_t i = 0; i < bands.size(); ++i) {
    TJsonFields b(bands[i], "band " + std::to_string(i + 1));
    TReportBand band;
    band.kind = ReadBandKind(b, "kind");
    band.name = b.Text("name");
    band.height = b.Number("height", 0, kMaxMm);
    band.stretch = b.Bool("stretch");
    band.newPageBefore = b.Bool("newPageBefore");
    band.visible = b.Text("visible");
    band.dataSet = b.Text("dataSet");
    ReadObjects(b, "objects", band.name.empty() ? b.Where() : band.name, t.pictures.size(), objectCount,
                band.objects);
    b.CheckNoOtherKeys();
    t.bands.push_back(std::move(band));
  }
  ReadObjects(f, "objects", "page", t.pictures.size(), objectCount, t.objects);
  f.CheckNoOtherKeys();
  // Pixel limits are checked only after everything is read, so structural and range errors are
  // reported first.
  CheckPicturesCanBeDrawn(t);
  return t;
}

}  // namespace quillo
