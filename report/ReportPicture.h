#pragma once
// A picture of a template or a prepared report: its bytes as stored (PNG,
// JPEG or BMP) and the size read from its header. Pictures are immutable and
// shared: every report of the same template, and every page that shows one,
// holds the same object.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillo {

enum class TPictureFormat { Png, Jpeg, Bmp };

inline constexpr int kMaxPictureSide = 12000;  // pixels
// The most pixels a picture that is drawn may have: decoded, it must stay
// well inside what the image reader allocates (256 MiB at 4 bytes a pixel).
inline constexpr int64_t kMaxPicturePixels = 40'000'000;

struct TReportPicture {
  std::string bytes;
  TPictureFormat format = TPictureFormat::Png;
  int width = 0;   // pixels
  int height = 0;
};

using TPictureRef = std::shared_ptr<const TReportPicture>;

// Checks the magic and reads the size. Raises EReportError(where, key, ...)
// for another format, a header that gives no size, or a side of 0 or over
// kMaxPictureSide pixels.
TPictureRef MakePicture(std::string bytes, const std::string& where, const std::string& key);

const char* PictureFormatName(TPictureFormat format);

// Raises EReportError(where, key, ...) for a picture of more than
// kMaxPicturePixels pixels: drawn, it would not decode and would vanish.
void CheckPicturePixels(const TReportPicture& picture, const std::string& where, const std::string& key);

}  // namespace quillo
