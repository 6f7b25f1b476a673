#pragma once
// The Chinese reading of a number (一百零一, 十万, 一点五): the update-server
// chooser numbers its servers with it.
#include <string>
#include <string_view>

namespace quillo {

// The number of the text, rounded to two decimals, read with the digits
// 零一二三四五六七八九 and the place words of up to nine integer digits.
// 0 reads as an empty text; a negative number starts with "负". Raises
// EConvertError for a text that is not a number and for ten or more
// integer digits.
std::string NumberToChineseNumerals(std::string_view number);

}  // namespace quillo
