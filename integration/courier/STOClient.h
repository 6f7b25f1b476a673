#pragma once
// The STO electronic-waybill client: waybill numbers, order upload and the
// three operations nothing in the program calls (query, destination lookup,
// cancel). Form posts with STOIdHTTP to the account's base address; replies
// are JSON objects with success, data and message. Failures are logged to
// "VIP0001" ... "VIP0010" in the Log folder and give empty results.
#include <string>
#include <string_view>

#include "integration/courier/CourierContext.h"
#include "integration/courier/CourierHttpClients.h"

namespace quillo {

class TDataSet;

class TSTOClient {
 public:
  TSTOClient(const TCourierHttpClient& http, TCourierContext context)
      : http_(http), context_(std::move(context)) {}

  void STO_vip0009(int count, std::string& numbers);
  void STO_vip0007(TDataSet& row, std::string& result);
  void STO_vip0001(std::string_view dateFrom, std::string_view dateTo, std::string& data);
  void STO_vip0008(std::string_view address, std::string& data);
  bool STO_vip0010(std::string_view billNo);

 private:
  struct TCall;
  TCall Begin() const;
  void Log(const TCall& call, std::string_view file, std::string_view text) const;

  const TCourierHttpClient& http_;
  TCourierContext context_;
};

}  // namespace quillo
