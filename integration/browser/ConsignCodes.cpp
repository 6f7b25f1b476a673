/*
 * Maps a courier name to a consign-page code by a linear scan of a fixed table. It also splits an
 * order's id list into trimmed ids and builds one logistics-status URL per id. LogisticsStatusUrls
 * reuses ConsignOrderIds, so both agree on which ids count.
 */
#include "integration/browser/ConsignCodes.h"

#include "core/datamodule/MarketHosts.h"
#include "core/orderlist/LogisticsPages.h"
#include "core/text/TextHelpers.h"

namespace quillo {
namespace {

struct TCodeRow {
  const char* courier;
  const char* online;   // nullptr: not offered for online-ordered shipping
  const char* offline;  // nullptr: not offered for self-arranged shipping
};

// Several names share one code (both rows starting with 圆通 give YTO), and a row may lack one
// mode's code.
constexpr TCodeRow kCodes[] = {
    {"宅急送", "ZJS", "ZJS"},       {"宅急送A", "ZJS", "ZJS"},     {"韵达", "YUNDA", "YUNDA"},
    {"汇通", "HTKY", "HTKY"},       {"星晨", "STARS", "STARS"},     {"顺丰", "SF", "SF"},
    {"圆通", "YTO", "YTO"},         {"圆通电子", "YTO", "YTO"},     {"天天", "TTKDEX", "TTKDEX"},
    {"佳吉", "CNEX", nullptr},      {"德邦", "DBL", "DBL"},         {"e邮宝", "e邮宝", nullptr},
    {"申通", "STO", "STO"},         {"申通电子", "STO", "STO"},     {"CCES", "GTO", "GTO"},
    {"国通", "GTO", "GTO"},         {"中通", "ZTO", "ZTO"},         {"EMS", "EMS", "EMS"},
    {"EMS经济", "EYB", "EYB"},      {"国内小包", "POSTB", "POSTB"}, {"商务小包", "POSTB", "POSTB"},
    {"全峰", "QFKD", "QFKD"},       {"优速", "UC", "UC"},           {"鑫飞鸿", "XFHONG", "XFHONG"},
    {"快捷", "FAST", "FAST"},       {"能达", "NEDA", "NEDA"},       {"华宇", "HOAU", nullptr},
    {"一邦", "EBON", "EBON"},       {"中铁", "CRE", "CRE"},         {"联邦", "FEDEX", "FEDEX"},
    {"平邮", "POST", "POST"},       {"增益", "QRT", "QRT"},         {"联昊通", nullptr, "LTS"},
    {"龙邦", nullptr, "LB"},        {"全日通", nullptr, "QRT"},
};

}  // namespace

std::optional<std::string> ConsignCode(std::string_view courier, int mode) {
  for (const TCodeRow& row : kCodes) {
    if (courier != row.courier) continue;
    // Only cmOnline and cmOffline select a column, so cmNoLogistics and any other number give no
    // code. For example, 联昊通 gives LTS in mode 1 and nothing in mode 0.
    const char* code = mode == cmOnline ? row.online : mode == cmOffline ? row.offline : nullptr;
    if (code) return std::string(code);
    // The first row whose name matches ends the search even when it has no code for the mode;
    // later rows are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::string> ConsignOrderIds(std::string_view orderIds) {
  std::vector<std::string> ids;
  while (!orderIds.empty()) {
    // For the last id, npos makes substr take the rest. For example, "a; ;b" yields a and b.
    const std::size_t end = orderIds.find(';');
    std::string id = Trim(orderIds.substr(0, end));
    if (!id.empty()) ids.push_back(std::move(id));
    if (end == std::string_view::npos) break;
    orderIds.remove_prefix(end + 1);
  }
  return ids;
}

std::vector<std::string> LogisticsStatusUrls(std::string_view orderIds) {
  std::vector<std::string> urls;
  const std::string page =
      MarketHosts().Url(TMarketRole::Trade, "/trade/logistics_status.htm?logis_type=1&biz_order_id=");
  // The same page prefix serves every id; only the encoded id differs.
  for (const std::string& id : ConsignOrderIds(orderIds)) urls.push_back(page + PercentEncoded(id) + "&biz_type=200");
  return urls;
}

}  // namespace quillo
