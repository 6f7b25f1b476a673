/*
 * Turns an order's SOrderID text into logistics-status page addresses: LogisticsPageUrls splits
 * the text at each ";" and puts every piece, through PercentEncoded, into the same query string.
 */
#include "core/orderlist/LogisticsPages.h"

namespace quillo {

std::string PercentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += char(c);
    } else {
      out += '%';
      // High four bits first, then low: a space (0x20) becomes %20, and UTF-8 text is encoded byte
      // by byte.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::vector<std::string> LogisticsPageUrls(std::string_view orderIds) {
  std::vector<std::string> parts;
  size_t start = 0;
  // Empty pieces between semicolons are kept: "1;;2" gives three addresses, the middle one with an
  // empty id, while "1;" gives one and an empty text gives none.
  for (size_t semi; (semi = orderIds.find(';', start)) != std::string_view::npos; start = semi + 1)
    parts.emplace_back(orderIds.substr(start, semi - start));
  if (start < orderIds.size()) parts.emplace_back(orderIds.substr(start));
  std::vector<std::string> urls;
  for (const std::string& id : parts)
    urls.push_back(std::string(kTradeHost) + "/trade/logistics_status.htm?logis_type=1&biz_order_id=" +
                   PercentEncoded(id) + "&biz_type=200");
  return urls;
}

}  // namespace quillo
