/*
 * Turns a prepared report into file bytes and back. Writing builds JSON from the pages and their
 * items plus each picture as a byte string, encodes it as CBOR, deflates it and puts the 14-byte
 * header in front. Reading goes the other way with a check at each step: header, a bound on the
 * claimed size, inflation to exactly that size, a walk over the CBOR framing, decoding, then
 * strict reading through TJsonFields. Each object must hold exactly the keys it is read for, so
 * ItemJson and ReadItem must write and read the same keys. Pictures are read before pages so that
 * page backgrounds can be checked against their count.
 */
#include "report/PreparedFile.h"

#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/files/AtomicFileWrite.h"
#include "report/FormatNames.h"
#include "report/JsonFields.h"
#include "report/ReportError.h"
#include "report/TemplateFormat.h"

namespace quillo {
namespace {

using json = nlohmann::json;
using namespace format;

constexpr char kMagic[4] = {'Q', 'R', 'M', 'P'};
// Header layout: 4 bytes of magic, a 2-byte version at offset 4 and an 8-byte body size at offset
// 6, both little-endian.
constexpr size_t kHeaderSize = 14;  // magic, version (2), body size (8)
constexpr size_t kMaxPictures = 10000;
constexpr size_t kMaxItems = 20000;
constexpr size_t kMaxLines = 10000;
constexpr size_t kMaxBars = 100000;
constexpr int kMaxCborDepth = 8;

[[noreturn]] void Damaged(const std::string& why) { throw EReportError("Damaged prepared report: " + why); }

// Walks the CBOR framing without recursion: definite lengths only, no tags,
// nesting within kMaxCborDepth, nothing after the top item. The library's
// reader recurses, so this runs first.
void CheckCbor(const std::vector<uint8_t>& b) {
  // A stack of how many items are still to be read at each nesting level; it starts with the
  // single top item.
  std::vector<uint64_t> open{1};
  size_t pos = 0;
  while (!open.empty()) {
    // A finished array or map is dropped, and reading goes on in the level that holds it.
    if (open.back() == 0) {
      open.pop_back();
      continue;
    }
    --open.back();
    if (pos >= b.size()) Damaged("body ends early");
    // A CBOR initial byte holds the major type in its top 3 bits and the additional information in
    // its low 5 bits.
    const int major = b[pos] >> 5, info = b[pos] & 31;
    ++pos;
    uint64_t value = uint64_t(info);
    // Information 24 to 27 means the argument follows in 1, 2, 4 or 8 big-endian bytes; 25, for
    // example, gives n = 2.
    if (info >= 24 && info <= 27) {
      const size_t n = size_t(1) << (info - 24);
      if (b.size() - pos < n) Damaged("body ends early");
      value = 0;
      for (size_t i = 0; i < n; ++i) value = value << 8 | b[pos + i];
      pos += n;
    } else if (info > 27) {
      Damaged("unsupported body encoding");
    }
    const uint64_t left = b.size() - pos;
    switch (major) {
      case 2:
      case 3:
        // Byte and text strings skip their payload, which must lie within the remaining bytes.
        if (value > left) Damaged("body ends early");
        pos += size_t(value);
        break;
      case 4:
      case 5:
        if (open.size() > kMaxCborDepth) Damaged("body nested too deeply");
        // Each element or entry takes at least one byte, so a count larger than the bytes left
        // cannot be real, and it is refused before being pushed. A map counts twice, for its keys
        // and its values.
        if (value > left) Damaged("body ends early");
        open.push_back(major == 5 ? value * 2 : value);
        break;
      case 6:
        Damaged("unsupported body encoding");
      // Integers and simple or float values carry nothing beyond the argument that was already
      // consumed.
      default:
        break;
    }
  }
  if (pos != b.size()) Damaged("bytes after the body");
}

json ItemJson(const TPreparedItem& item) {
  json j;
  j["kind"] = ObjectKindName(item.kind);
  j["name"] = item.name;
  j["x"] = item.x;
  j["y"] = item.y;
  j["w"] = item.w;
  j["h"] = item.h;
  // When PutShapeKeys returns true, the item is complete at this point; ReadItem mirrors this with
  // ReadShapeKeys.
  if (PutShapeKeys(j, item)) return j;
  switch (item.kind) {
    case TObjectKind::Text:
      j["lines"] = item.lines;
      j["lineHeight"] = item.lineHeight;
      j["font"] = FontJson(item.font);
      j["align"] = AlignName(item.align);
      j["valign"] = VAlignName(item.valign);
      j["rotation"] = item.rotation;
      j["frame"] = FrameJson(item.frame);
      j["fill"] = FillJson<json>(item);
      break;
    case TObjectKind::Barcode: {
      json bars = json::array();
      // Each bar is stored as an array [x, y, w, h].
      for (const auto& r : item.barcode.bars) bars.push_back(json::array({r.x, r.y, r.w, r.h}));
      j["bars"] = std::move(bars);
      j["text"] = item.barcode.text;
      j["textTop"] = item.barcode.textTop;
      j["placeholder"] = item.barcode.placeholder;
      // The grid keys are written only for a positive module; the reader treats a missing module
      // as 0 and then expects no grid keys.
      if (item.barcode.module > 0) {
        j["module"] = item.barcode.module;
        j["columns"] = item.barcode.columns;
        j["rows"] = item.barcode.rows;
      }
      j["lineHeight"] = item.lineHeight;
      j["font"] = FontJson(item.font);
      j["rotation"] = item.rotation;
      j["lineColor"] = ColorText(item.lineColor);
      break;
    }
    case TObjectKind::CheckBox:
      j["checked"] = item.checked;
      j["lineColor"] = ColorText(item.lineColor);
      j["frame"] = FrameJson(item.frame);
      break;
    default:
      break;
  }
  return j;
}

TPreparedItem ReadItem(const json& value, const std::string& where, size_t pictures) {
  TJsonFields f(value, where);
  TPreparedItem item;
  item.kind = ReadObjectKind(f, "kind");
  item.name = f.Text("name");
  item.x = f.Number("x", -2 * kMaxMm, 2 * kMaxMm);
  item.y = f.Number("y", -2 * kMaxMm, 2 * kMaxMm);
  // w and h may be negative because a line runs from (x, y) to (x + w, y + h); positions get twice
  // the range.
  item.w = f.Number("w", -kMaxMm, kMaxMm);
  item.h = f.Number("h", -kMaxMm, kMaxMm);
  // The picture count is passed so that ReadShapeKeys can check the indices it reads.
  if (ReadShapeKeys(f, item, pictures)) {
    f.CheckNoOtherKeys();
    return item;
  }
  switch (item.kind) {
    case TObjectKind::Text: {
      const json& lines = f.Array("lines", kMaxLines);
      for (const auto& line : lines) {
        if (!line.is_string()) f.Fail("lines", "texts are expected");
        item.lines.push_back(line.get<std::string>());
      }
      item.lineHeight = f.Number("lineHeight", 0, kMaxMm);
      item.font = ReadFont(f, "font");
      item.align = ReadAlign(f, "align");
      item.valign = ReadVAlign(f, "valign");
      item.rotation = ReadRotation(f, "rotation");
      item.frame = ReadFrame(f, "frame");
      ReadFill(f, item);
      break;
    }
    case TObjectKind::Barcode: {
      const json& bars = f.Array("bars", kMaxBars);
      for (const auto& bar : bars) {
        if (!bar.is_array() || bar.size() != 4) f.Fail("bars", "four numbers per bar are expected");
        double v[4];
        for (size_t i = 0; i < 4; ++i) {
          // Every bar value must be a finite number within plus or minus kMaxMm, checked before it
          // is stored.
          if (!bar[i].is_number() || !std::isfinite(bar[i].get<double>()) || std::fabs(bar[i].get<double>()) > kMaxMm)
            f.Fail("bars", "number out of range");
          v[i] = bar[i].get<double>();
        }
        item.barcode.bars.push_back({v[0], v[1], v[2], v[3]});
      }
      item.barcode.text = f.Text("text");
      item.barcode.textTop = f.Number("textTop", 0, kMaxMm);
      item.barcode.placeholder = f.Bool("placeholder");
      // The module grid came later: files without it draw the bars as they lie.
      item.barcode.module = f.Number("module", 0, kMaxMm, 0);
      if (item.barcode.module > 0) {
        item.barcode.columns = f.Integer("columns", 1, int(kMaxBars));
        item.barcode.rows = f.Integer("rows", 0, int(kMaxBars));
      }
      item.lineHeight = f.Number("lineHeight", 0, kMaxMm);
      item.font = ReadFont(f, "font");
      item.rotation = ReadRotation(f, "rotation");
      item.lineColor = ReadColor(f, "lineColor");
      break;
    }
    case TObjectKind::CheckBox:
      item.checked = f.Bool("checked");
      item.lineColor = ReadColor(f, "lineColor");
      item.frame = ReadFrame(f, "frame");
      break;
    default:
      break;
  }
  // Any key that was not read raises an error, so a key that ItemJson adds without a matching read
  // here makes the file unreadable.
  f.CheckNoOtherKeys();
  return item;
}

// Little-endian: the lowest byte comes first. GetLe undoes it, so the bytes 01 00 read back as 1.
void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

uint64_t GetLe(std::string_view in, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(in[at + size_t(i)]);
  return v;
}

}  // namespace

std::string WritePreparedReport(const TPreparedReport& report) {
  json body;
  json pages = json::array();
  for (const auto& page : report.Pages()) {
    json p;
    p["w"] = page.width;
    p["h"] = page.height;
    p["background"] = page.background;
    PutBackgroundPlace(p, page);
    p["overlay"] = page.overlayPrint;
    json items = json::array();
    for (const auto& item : page.items) items.push_back(ItemJson(item));
    p["items"] = std::move(items);
    pages.push_back(std::move(p));
  }
  body["pages"] = std::move(pages);
  json pictures = json::array();
  for (const auto& picture : report.Pictures())
    pictures.push_back(json::binary(std::vector<uint8_t>(picture->bytes.begin(), picture->bytes.end())));
  body["pictures"] = std::move(pictures);
  const std::vector<uint8_t> cbor = json::to_cbor(body);

  // compressBound gives the worst-case output size; the string is trimmed to the real size after
  // compressing.
  uLongf packedSize = compressBound(uLong(cbor.size()));
  std::string out(kMagic, 4);
  PutLe(out, kPreparedFileVersion, 2);
  // The size of the inflated CBOR is recorded so that the reader can allocate exactly that much
  // and check the result.
  PutLe(out, cbor.size(), 8);
  out.resize(kHeaderSize + packedSize);
  if (compress2(reinterpret_cast<Bytef*>(out.data() + kHeaderSize), &packedSize, cbor.data(), uLong(cbor.size()),
                Z_BEST_SPEED) != Z_OK)
    throw EReportError("Cannot compress the prepared report");
  out.resize(kHeaderSize + packedSize);
  return out;
}

TPreparedReport ReadPreparedReport(std::string_view bytes) {
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0)
    throw EReportError("Not a prepared report of this program");
  const uint64_t version = GetLe(bytes, 4, 2);
  if (version != kPreparedFileVersion) Damaged("unsupported version " + std::to_string(version));
  const uint64_t size = GetLe(bytes, 6, 8);
  // Deflate cannot expand more than about 1032 to 1: a larger claim is damage,
  // found before anything that size is allocated.
  const uint64_t packed = bytes.size() - kHeaderSize;
  // A zero size or one over kMaxPreparedBody is refused too. With 100 packed bytes, for example,
  // the claim may be at most 103264.
  if (size == 0 || size > kMaxPreparedBody || size > packed * 1032 + 64)
    Damaged("body of " + std::to_string(size) + " bytes");
  std::vector<uint8_t> cbor(size);
  uLongf inflated = uLongf(size);
  // uncompress2 sets consumed to the input it used; demanding all of it refuses bytes after the
  // deflate stream.
  uLong consumed = uLong(bytes.size() - kHeaderSize);
  const int rc = uncompress2(cbor.data(), &inflated, reinterpret_cast<const Bytef*>(bytes.data() + kHeaderSize), &consumed);
  if (rc != Z_OK || inflated != size || consumed != bytes.size() - kHeaderSize) Damaged("compressed body does not inflate to its size");
  CheckCbor(cbor);
  json body;
  try {
    body = json::from_cbor(cbor);
  } catch (const json::exception& e) {
    // Decoding errors from the library become the same damage error as the other checks.
    Damaged(e.what());
  }
  TJsonFields f(body, "prepared report");
  TPreparedReport report;
  const json& pictures = f.Array("pictures", kMaxPictures);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string key = "pictures[" + std::to_string(i) + "]";
    if (!pictures[i].is_binary()) f.Fail(key, "bytes are expected");
    const auto& b = pictures[i].get_binary();
    // The picture's key ("pictures[3]") goes into its errors so the message can name which one
    // failed.
    TPictureRef picture = MakePicture(std::string(b.begin(), b.end()), "prepared report", key);
    CheckPicturePixels(*picture, "prepared report", key);
    report.AddPicture(std::move(picture));
  }
  // AddPicture shares equal bytes, so a picture stored twice would leave the list shorter than the
  // array and shift every later index; such a file is refused.
  if (report.Pictures().size() != pictures.size()) f.Fail("pictures", "a picture is stored twice");
  const json& pages = f.Array("pages", kMaxPreparedPages);
  for (size_t i = 0; i < pages.size(); ++i) {
    TJsonFields p(pages[i], "page " + std::to_string(i + 1));
    TPreparedPage page;
    page.width = p.Number("w", 1, kMaxMm);
    page.height = p.Number("h", 1, kMaxMm);
    // -1 means no background; the line below checks the upper end against the real picture count.
    page.background = p.Integer("background", -1, int(kMaxPictures));
    if (page.background >= int(pictures.size())) p.Fail("background", "no picture " + std::to_string(page.background));
    ReadBackgroundPlace(p, page);
    page.overlayPrint = p.Bool("overlay");
    const json& items = p.Array("items", kMaxItems);
    for (size_t k = 0; k < items.size(); ++k)
      page.items.push_back(ReadItem(items[k], p.Where() + " item " + std::to_string(k + 1), pictures.size()));
    p.CheckNoOtherKeys();
    report.Pages().push_back(std::move(page));
  }
  // The top object may hold only "pages" and "pictures".
  f.CheckNoOtherKeys();
  return report;
}

void SavePreparedReportFile(const std::string& fileName, const TPreparedReport& report) {
  if (!WriteFileAtomically(fileName, WritePreparedReport(report)))
    throw EReportError("Cannot write " + fileName + ": " + std::strerror(errno));
}

TPreparedReport LoadPreparedReportFile(const std::string& fileName) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes)) throw EReportError("Cannot read " + fileName + ": " + std::strerror(errno));
  // The file size is capped at the header plus the largest allowed body before any parsing.
  if (bytes.size() > kHeaderSize + kMaxPreparedBody) Damaged("file too large");
  return ReadPreparedReport(bytes);
}

}  // namespace quillo
