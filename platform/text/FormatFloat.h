#pragma once
// Number formatting by a picture, as templates and grid columns write it:
// "0.00", "#,##0.00", "0.###", sections "pos;neg;zero", 'quoted' or "quoted"
// literal text, E+00 exponents. Other characters before or after the digits
// print as they are.
// Rounding is half away from zero on the value's 15 significant digits, so
// 1.005 with "0.00" gives "1.01" as a person expects.
#include <string>
#include <string_view>

namespace quillo {

std::string FormatFloat(std::string_view format, double value);

// value rounded to that many decimals, half away from zero as above.
double RoundHalfAway(double value, int decimals);

}  // namespace quillo
