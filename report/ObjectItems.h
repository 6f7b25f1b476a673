#pragma once
// One template object turned into one prepared item: texts evaluated and
// broken into lines, barcodes encoded, check boxes decided. Positions stay
// relative to the object's band or page; the layout moves them into place.
#include <string>

#include "report/CompiledTemplate.h"
#include "report/PreparedReport.h"
#include "report/TextMeasurer.h"

namespace quillo {

struct TItemContext {
  TTextMeasurer& measurer;
  TExprContext& expressions;
  const TReportTemplate& model;
  TPreparedReport& out;  // pictures and warnings
};

// False when the object's visible condition hides it.
bool MakeItem(const TCompiledObject& object, TItemContext& context, TPreparedItem& item);

// The smallest font size shrink-to-fit goes down to, in points.
inline constexpr double kMinShrinkSize = 4;

}  // namespace quillo
