#pragma once
// The navigator as every window of this program shows it: Chinese captions,
// glyph left of the caption, spacing 6, centred, no delete question of its
// own (the tables' delete events ask), only the buttons the window wants.
#include <vector>

#include "platform/data/DBNavPlus.h"

namespace quillo {

class TDataSource;

void SetUpProgramNavigator(TDBNavPlus& nav, TDataSource* source, const std::vector<TNavigateBtn>& visible);

}  // namespace quillo
