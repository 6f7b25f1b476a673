#pragma once
// Pictures of a prepared report decoded once each (PNG, JPEG, BMP through
// Qt's image plugins) under an allocation limit, so a picture claiming a huge
// size fails to decode instead of exhausting memory. A picture that does not
// decode gives a null image; the painter then draws a crossed box.
#include <QImage>
#include <map>

#include "report/ReportPicture.h"

namespace quillo {

// Largest image a picture may decode to, in MiB.
inline constexpr int kPictureAllocationLimitMb = 256;

class TPictureCache {
 public:
  const QImage& Get(const TPictureRef& picture);

 private:
  // The references keep their pictures alive, so addresses stay unique keys.
  std::map<const TReportPicture*, std::pair<TPictureRef, QImage>> images_;
};

QImage DecodePicture(const TReportPicture& picture);

}  // namespace quillo
