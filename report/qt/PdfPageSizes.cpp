#include "report/qt/PdfPageSizes.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace quillo {
namespace {

constexpr double kPointsPerMm = 72 / 25.4;

// value in exactly width characters, as many decimals as fit; false when
// even no decimals fit.
bool FixedWidth(double value, int width, std::string& text) {
  const int integerDigits = int(std::to_string(long(value)).size());
  const int decimals = width - integerDigits - 1;
  if (decimals < 1) return false;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  text = buffer;
  return int(text.size()) == width;
}

// Rewrites the number starting at pos (ended by a blank or ']'); returns the
// position after it.
qsizetype RewriteNumber(QByteArray& pdf, qsizetype pos, double value) {
  qsizetype end = pos;
  while (end < pdf.size() && pdf[end] != ' ' && pdf[end] != ']') ++end;
  std::string text;
  if (FixedWidth(value, int(end - pos), text)) pdf.replace(pos, end - pos, QByteArray::fromStdString(text));
  return end;
}

}  // namespace

double PdfTopCorrection(const TPreparedPage& page) {
  const double height = page.height * kPointsPerMm;
  return (std::round(height) - height) / kPointsPerMm;
}

void SetExactMediaBoxes(QByteArray& pdf, const std::vector<std::pair<double, double>>& sizes) {
  static const QByteArray kBox = "/MediaBox [0 0 ";
  qsizetype pos = 0;
  for (const auto& [width, height] : sizes) {
    pos = pdf.indexOf(kBox, pos);
    if (pos < 0) return;
    pos += kBox.size();
    pos = RewriteNumber(pdf, pos, width * kPointsPerMm);
    if (pos < pdf.size() && pdf[pos] == ' ') pos = RewriteNumber(pdf, pos + 1, height * kPointsPerMm);
  }
}

}  // namespace quillo
