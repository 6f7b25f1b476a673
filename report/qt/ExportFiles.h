#pragma once
// Helpers the exporters share: writing a file whole, and drawing a page
// into an image.
#include <QByteArray>
#include <QImage>
#include <string>

#include "report/PreparedReport.h"
#include "report/qt/PageRenderer.h"

namespace quillo {

// Raises EReportError naming the file when it cannot be written.
void WriteExportFile(const std::string& fileName, const QByteArray& bytes);
// Encodes an image ("png", "bmp", "jpg"); raises EReportError on failure.
QByteArray EncodeImage(const QImage& image, const char* format, int quality = -1);
// The page on white at dpi, background included.
QImage RenderPageImage(PageRenderer& renderer, const TPreparedReport& report, const TPreparedPage& page, double dpi);

}  // namespace quillo

namespace quillo {

// One item alone on white, its box at dpi (an item without size gets one pixel).
QImage RenderItemImage(PageRenderer& renderer, const TPreparedReport& report, const TPreparedItem& item, double dpi);

}  // namespace quillo
