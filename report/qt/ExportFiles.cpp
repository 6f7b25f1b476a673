/*
 * Shared export helpers. WriteExportFile stores bytes through the atomic file writer and turns a
 * failure into EReportError carrying errno's text. EncodeImage serialises a QImage into an
 * in-memory buffer in a named format. The two renderers paint either a whole prepared page or one
 * prepared item onto a white RGB32 image at a given dpi and tag the image with that resolution.
 */
#include "report/qt/ExportFiles.h"

#include <QBuffer>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/files/AtomicFileWrite.h"
#include "report/ReportError.h"

namespace quillo {

void WriteExportFile(const std::string& fileName, const QByteArray& bytes) {
  if (!WriteFileAtomically(fileName, std::string_view(bytes.constData(), size_t(bytes.size()))))
    throw EReportError("Cannot write \"" + fileName + "\": " + std::strerror(errno));
}

QByteArray EncodeImage(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A quality of -1, the header's default, leaves the choice to Qt.
  if (!image.save(&buffer, format, quality)) throw EReportError(std::string("Cannot encode a ") + format + " image");
  return bytes;
}

QImage RenderPageImage(PageRenderer& renderer, const TPreparedReport& report, const TPreparedPage& page, double dpi) {
  QImage image(PagePixels(page, dpi), QImage::Format_RGB32);
  // A null image means Qt could not allocate the pixel size that PagePixels computed.
  if (image.isNull()) throw EReportError("Page too large for an image at " + std::to_string(int(dpi)) + " dpi");
  // Converts dots per inch to dots per metre; for example, 200 dpi gives round(7874.02) = 7874.
  const int dotsPerMeter = int(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  QPainter painter(&image);
  renderer.Draw(painter, dpi, report, page);
  return image;
}

}  // namespace quillo

namespace quillo {

QImage RenderItemImage(PageRenderer& renderer, const TPreparedReport& report, const TPreparedItem& item, double dpi) {
  // A negative width or height puts the box left of or above (x, y); the min gives its real
  // top-left corner.
  const double left = std::min(item.x, item.x + item.w), top = std::min(item.y, item.y + item.h);
  const int width = std::max(1, int(std::lround(std::abs(item.w) * dpi / 25.4)));
  const int height = std::max(1, int(std::lround(std::abs(item.h) * dpi / 25.4)));
  QImage image(width, height, QImage::Format_RGB32);
  if (image.isNull()) throw EReportError("Item " + item.name + " too large for an image");
  const int dotsPerMeter = int(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Scales to millimetres, then shifts so the item's top-left lands on pixel (0, 0). At 200 dpi a
  // 25.4 mm item is 200 pixels wide.
  painter.scale(dpi / 25.4, dpi / 25.4);
  painter.translate(-left, -top);
  renderer.DrawItem(painter, report, item);
  return image;
}

}  // namespace quillo
