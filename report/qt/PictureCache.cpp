/*
 * Decodes report pictures through Qt's image readers under an allocation limit and keeps each
 * image keyed by its picture's address; an empty reference gets a shared null image.
 */
#include "report/qt/PictureCache.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace quillo {

QImage DecodePicture(const TReportPicture& picture) {
  QByteArray bytes = QByteArray::fromRawData(picture.bytes.data(), qsizetype(picture.bytes.size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader::setAllocationLimit(kPictureAllocationLimitMb);
  QImageReader reader(&buffer, QByteArray(PictureFormatName(picture.format)).toLower());
  QImage image;
  // A failed read, including one over the limit, gives a null image that the painter shows as a
  // crossed box.
  if (!reader.read(&image)) return QImage();
  return image;
}

const QImage& TPictureCache::Get(const TPictureRef& picture) {
  static const QImage none;
  if (!picture) return none;
  auto it = images_.find(picture.get());
  // The stored reference keeps the picture alive, so its address cannot be reused while the entry
  // exists.
  if (it == images_.end()) it = images_.emplace(picture.get(), std::make_pair(picture, DecodePicture(*picture))).first;
  return it->second.second;
}

}  // namespace quillo
