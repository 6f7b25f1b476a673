/*
 * Recognises a picture's format from its leading bytes, reads its pixel size from that format's
 * header, and refuses pictures the engine cannot show. MakePicture picks the format, calls the
 * matching size reader, and checks each side against kMaxPictureSide. It then wraps the bytes in a
 * shared, immutable picture. CheckPicturePixels separately limits the total pixel count. Every
 * error carries the caller's where and key, plus Chinese text for the seller.
 */
#include "report/ReportPicture.h"

#include <cstdint>
#include <optional>

#include "report/ReportError.h"

namespace quillo {
namespace {

struct Size {
  int64_t width = 0, height = 0;
};

// Readers for big- and little-endian fields. They do no bounds checks, so each caller checks the
// length first.
uint32_t Be16(std::string_view b, size_t at) { return (uint8_t(b[at]) << 8) | uint8_t(b[at + 1]); }
uint32_t Be32(std::string_view b, size_t at) { return (Be16(b, at) << 16) | Be16(b, at + 2); }
uint32_t Le16(std::string_view b, size_t at) { return uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8); }
int32_t Le32(std::string_view b, size_t at) {
  return int32_t(uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
                 uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24);
}

std::optional<Size> PngSize(std::string_view b) {
  // Signature, then the IHDR chunk: length, "IHDR", width, height.
  if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
  return Size{Be32(b, 16), Be32(b, 20)};
}

std::optional<Size> BmpSize(std::string_view b) {
  if (b.size() < 26) return std::nullopt;
  // The header-size field at offset 14 selects the layout: 12 means 16-bit sides at 18 and 20; 40
  // or more means 32-bit sides at 18 and 22.
  const int32_t header = Le32(b, 14);
  if (header == 12) return Size{Le16(b, 18), Le16(b, 20)};  // the old core header
  if (header < 40) return std::nullopt;
  // Held as int64 so that negating the lowest int32 height cannot overflow; a negative width is
  // left for MakePicture to refuse.
  const int64_t height = Le32(b, 22);
  return Size{Le32(b, 18), height < 0 ? -height : height};  // negative height: top-down rows
}

std::optional<Size> JpegSize(std::string_view b) {
  // Segments start after the first two bytes. Each is 0xFF, a marker, then a two-byte length that
  // counts itself, hence lengths below 2 are refused and each step is 2 + length.
  size_t at = 2;
  while (at + 4 <= b.size()) {
    if (uint8_t(b[at]) != 0xFF) return std::nullopt;
    const uint8_t marker = uint8_t(b[at + 1]);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // Markers that carry no length move on by two bytes.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const uint32_t length = Be16(b, at + 2);
    if (length < 2) return std::nullopt;
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      if (at + 9 > b.size()) return std::nullopt;
      // The frame header holds the height at offset 5 and the width at offset 7 of the segment,
      // hence the swapped order.
      return Size{Be16(b, at + 7), Be16(b, at + 5)};
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end or scan before any frame
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

const char* PictureFormatName(TPictureFormat format) {
  switch (format) {
    case TPictureFormat::Png: return "PNG";
    case TPictureFormat::Jpeg: return "JPEG";
    case TPictureFormat::Bmp: return "BMP";
  }
  return "?";
}

TPictureRef MakePicture(std::string bytes, const std::string& where, const std::string& key) {
  std::string_view b = bytes;
  TReportPicture picture;
  std::optional<Size> size;
  if (b.starts_with("\x89PNG\r\n\x1a\n")) {
    picture.format = TPictureFormat::Png;
    size = PngSize(b);
  } else if (b.size() >= 3 && b.starts_with("\xFF\xD8\xFF")) {
    picture.format = TPictureFormat::Jpeg;
    size = JpegSize(b);
  } else if (b.starts_with("BM")) {
    picture.format = TPictureFormat::Bmp;
    size = BmpSize(b);
  } else {
    throw EReportError(where, key, "picture is not PNG, JPEG or BMP")
        .InChinese("图片不是 PNG、JPEG 或 BMP 格式", kUseSmallerPicture);
  }
  if (!size)
    throw EReportError(where, key, std::string(PictureFormatName(picture.format)) + " picture without a readable size")
        .InChinese("图片已损坏，读不出它的大小", kUseSmallerPicture);
  // Sides are checked here and their product in CheckPicturePixels: 12000 x 12000 passes here, but
  // its 144,000,000 pixels exceed kMaxPicturePixels.
  if (size->width <= 0 || size->height <= 0 || size->width > kMaxPictureSide || size->height > kMaxPictureSide)
    throw EReportError(where, key, "picture of " + std::to_string(size->width) + " x " + std::to_string(size->height) +
                                       " pixels (at most " + std::to_string(kMaxPictureSide) + " a side)")
        .InChinese("图片有 " + std::to_string(size->width) + " × " + std::to_string(size->height) +
                       " 像素，太大，无法打印（每边最多 " + std::to_string(kMaxPictureSide) + " 像素）",
                   kUseSmallerPicture);
  picture.width = int(size->width);
  picture.height = int(size->height);
  picture.bytes = std::move(bytes);
  return std::make_shared<const TReportPicture>(std::move(picture));
}

void CheckPicturePixels(const TReportPicture& picture, const std::string& where, const std::string& key) {
  // The product is formed in int64 so two 12000-pixel sides cannot overflow int. The Chinese text
  // gives the limit in units of 10,000, so 40,000,000 shows as 4000.
  if (int64_t(picture.width) * picture.height > kMaxPicturePixels)
    throw EReportError(where, key, "picture of " + std::to_string(picture.width) + " x " +
                                       std::to_string(picture.height) + " pixels is too large to print (at most " +
                                       std::to_string(kMaxPicturePixels) + " pixels)")
        .InChinese("图片有 " + std::to_string(picture.width) + " × " + std::to_string(picture.height) +
                       " 像素，太大，无法打印（最多 " + std::to_string(kMaxPicturePixels / 10'000) + " 万像素）",
                   kUseSmallerPicture);
}

}  // namespace quillo
