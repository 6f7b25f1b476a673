#pragma once
// The ZTO electronic-waybill client: the partner interface (waybill count,
// sorting mark, order submission) at the account's address and the mark
// service at its own address, both through ZTOIdHTTP. Failures give empty
// results and a line "reply" + two blanks + "error" in "ZTO_GetCount",
// "ZTO_GetBigPen", "ZTO_UpOrder" or "ZTO_GetMdd".
#include <string>
#include <string_view>

#include "integration/courier/CourierContext.h"
#include "integration/courier/CourierHttpClients.h"

namespace quillo {

class TDataSet;
class TCourierCall;

class TZTOClient {
 public:
  TZTOClient(const TCourierHttpClient& http, TCourierContext context)
      : http_(http), context_(std::move(context)) {}

  // Waybill numbers left to the account.
  void ZTO_GetCount(std::string& count);
  // Sorting mark between the sender and the row's receiver.
  void ZTO_GetBigPen(TDataSet& row, std::string& mark);
  // Submits the order at the row's cursor: mailno;mark. An empty mark in the
  // reply is asked for once more with ZTO_GetBigPen.
  void ZTO_UpOrder(TDataSet& row, std::string& result);
  // Print mark of an address from the mark service; an empty address sends
  // nothing. The sender province is the main window's ZTOSendEdit, or
  // "江苏省" when that is blank.
  void ZTO_GetMdd(std::string_view address, std::string& mark);

 private:
  // Posts a partner request of func with the document; the reply text.
  std::string PartnerPost(const TCourierCall& call, std::string_view func,
                          std::string_view document) const;

  const TCourierHttpClient& http_;
  TCourierContext context_;
};

}  // namespace quillo
