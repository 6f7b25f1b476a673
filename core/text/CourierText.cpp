/*
 * String helpers for the courier clients; each returns a new std::string.
 */
#include "core/text/CourierText.h"

namespace quillo {

std::string GetFGStr(std::string_view text, std::string_view separator) {
  // Without this guard find("") would return 0 and give an empty result.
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

}  // namespace quillo
