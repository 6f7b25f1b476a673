#pragma once
// Qt's PDF writer rounds each page's media box to whole points (a 100 mm
// page becomes 283 pt, not 283.46) and flips its y axis at that rounded
// height. The page painter makes up for the flip (PdfTopCorrection); the
// media boxes are then put right in place, each number rewritten with the
// same number of characters so no offset in the file moves.
#include <QByteArray>
#include <vector>

#include "report/PreparedReport.h"

namespace quillo {

// mm to add to the top offset when drawing page into Qt's PDF engine.
double PdfTopCorrection(const TPreparedPage& page);

// The media boxes of pdf, in page order, set to the pages' exact sizes.
// sizes: width and height of each page in mm.
void SetExactMediaBoxes(QByteArray& pdf, const std::vector<std::pair<double, double>>& sizes);

}  // namespace quillo
