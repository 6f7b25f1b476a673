#pragma once
// Small text helpers the courier clients and the printing road share.
#include <string>
#include <string_view>

namespace quillo {

// The part of text before the first separator, or the whole text when the
// separator does not occur ("a;b" with ";" gives "a"; ";b" gives "").
std::string GetFGStr(std::string_view text, std::string_view separator);

// a when a is not empty (a blank counts), else b.
std::string FirstNonEmpty(std::string_view a, std::string_view b);

// The goods name sent to the couriers: always "商品"; the order's goods text
// is not sent.
std::string CourierGoodsName(std::string_view goodsText);

// The text without one leading "-".
std::string GetMDDStr(std::string_view text);

}  // namespace quillo
