#pragma once
// The courier clients behind the one interface the printing road, the order
// list and the windows call: STO, YTO and ZTO over the data module's four
// HTTP clients, all with the same context.
#include "core/datamodule/CourierServices.h"
#include "integration/courier/STOClient.h"
#include "integration/courier/YTOClient.h"
#include "integration/courier/ZTOClient.h"

namespace quillo {

class TCourierServices : public ICourierServices {
 public:
  // The clients are kept by reference and must outlive this object.
  TCourierServices(const TCourierHttpClients& clients, const TCourierContext& context)
      : sto_(clients.STOIdHTTP, context),
        yto_(clients.YTOIdHTTP1, clients.YTOIdHTTP2, context),
        zto_(clients.ZTOIdHTTP, context) {}

  void STO_vip0009(int count, std::string& numbers) override { sto_.STO_vip0009(count, numbers); }
  void STO_vip0007(TDataSet& row, std::string& result) override { sto_.STO_vip0007(row, result); }
  void STO_vip0001(std::string_view dateFrom, std::string_view dateTo,
                   std::string& data) override {
    sto_.STO_vip0001(dateFrom, dateTo, data);
  }
  void STO_vip0008(std::string_view address, std::string& data) override {
    sto_.STO_vip0008(address, data);
  }
  bool STO_vip0010(std::string_view billNo) override { return sto_.STO_vip0010(billNo); }

  void YTO_MddCode(std::string_view address, std::string& code) override {
    yto_.YTO_MddCode(address, code);
  }
  void YTO_RequestOrder(TDataSet& row, std::string& result) override {
    yto_.YTO_RequestOrder(row, result);
  }
  bool YTO_UpdateInfo(TDataSet& row) override { return yto_.YTO_UpdateInfo(row); }

  void ZTO_GetCount(std::string& count) override { zto_.ZTO_GetCount(count); }
  void ZTO_GetBigPen(TDataSet& row, std::string& mark) override { zto_.ZTO_GetBigPen(row, mark); }
  void ZTO_UpOrder(TDataSet& row, std::string& result) override { zto_.ZTO_UpOrder(row, result); }
  void ZTO_GetMdd(std::string_view address, std::string& mark) override {
    zto_.ZTO_GetMdd(address, mark);
  }

 private:
  TSTOClient sto_;
  TYTOClient yto_;
  TZTOClient zto_;
};

}  // namespace quillo
