#pragma once
// The YTO electronic-waybill client: the transfer-centre code of an address
// from the base-data service (YTOIdHTTP1), and order upload and withdraw at
// the order service (YTOIdHTTP2). Failures give empty results (false) and a
// line in "YTO_MddCode", "YTO_RequestOrder" or "YTO_UpdateInfo".
#include <string>
#include <string_view>

#include "integration/courier/CourierContext.h"
#include "integration/courier/CourierHttpClients.h"

namespace quillo {

class TDataSet;

class TYTOClient {
 public:
  TYTOClient(const TCourierHttpClient& baseData, const TCourierHttpClient& orders,
             TCourierContext context)
      : baseData_(baseData), orders_(orders), context_(std::move(context)) {}

  // The transfer-centre code of the address's province, city and district.
  void YTO_MddCode(std::string_view address, std::string& code);
  // Uploads the order at the row's cursor: mailNo;bigPen
  void YTO_RequestOrder(TDataSet& row, std::string& result);
  // Withdraws the row's waybill with the account of the settings file; on
  // success empties the row's SKDDH and KFNAME and posts it.
  bool YTO_UpdateInfo(TDataSet& row);

 private:
  const TCourierHttpClient& baseData_;
  const TCourierHttpClient& orders_;
  TCourierContext context_;
};

}  // namespace quillo
