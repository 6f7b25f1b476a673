#pragma once
// Rows of an order in fhm and fhd: the filter that selects them and the line
// fields fhd stores besides its own ID and BH (FHDataSet carries the same
// and the row's ID).
#include <cstdint>
#include <string>

#include "platform/text/NumberText.h"

namespace quillo {

inline constexpr const char* kStoredLineFields[] = {"XH", "HWName", "SPATT", "SPACKAGE", "SL",
                                                    "DJ", "YHJE",   "JE",    "SPBM",     "SPMemo"};

// "BH=" + bh: the order's head in fhm, its lines in fhd (answered through an index).
inline std::string OrderFilter(int32_t bh) { return "BH=" + IntToStr(bh); }

}  // namespace quillo
