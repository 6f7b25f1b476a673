/*
 * Small text helpers for the courier clients. Each takes string views and returns a new
 * std::string.
 */
#include "core/CourierText.h"

namespace quillo {

std::string GetFGStr(std::string_view text, std::string_view separator) {
  // An empty separator keeps the whole text. Otherwise the part before its first occurrence is
  // kept, and the whole text when the separator is absent, since find returns npos. For example,
  // ("a|b", "|") gives "a".
  if (separator.empty()) return std::string(text);
  return std::string(text.substr(0, text.find(separator)));
}

std::string FirstNonEmpty(std::string_view a, std::string_view b) {
  return std::string(a.empty() ? b : a);
}

std::string CourierGoodsName(std::string_view /*goodsText*/) { return "商品"; }

std::string GetMDDStr(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return std::string(text);
}

std::string Trim(std::string_view text) {
  // Trims bytes below 33, meaning spaces and control characters. UTF-8 multibyte bytes are all 128
  // or above, so they stay.
  auto low = [](char c) { return static_cast<unsigned char>(c) < 33; };
  while (!text.empty() && low(text.front())) text.remove_prefix(1);
  while (!text.empty() && low(text.back())) text.remove_suffix(1);
  return std::string(text);
}

}  // namespace quillo
