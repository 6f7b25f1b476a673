#pragma once
// The clients of the couriers' electronic-waybill services, as the printing
// road, the order list, the account window and the main window call them
// (implemented in integration/). A client never shows a message and never
// raises for a service failure: it clears its output at entry, leaves it
// empty (or returns false) on any failure and appends a line to its log in
// the "Log" folder. Only a log that cannot be written raises.
#include <string>
#include <string_view>

namespace quillo {

class TDataSet;

class ICourierServices {
 public:
  virtual ~ICourierServices() = default;

  // STO. Numbers: count waybill numbers joined by ","; a count of 0 or less
  // sends nothing.
  virtual void STO_vip0009(int count, std::string& numbers) = 0;
  // Uploads the order at the row's cursor: expno;orderno;bigchar;
  virtual void STO_vip0007(TDataSet& row, std::string& result) = 0;
  // Query of the account's waybills between two dates (texts as sent).
  virtual void STO_vip0001(std::string_view dateFrom, std::string_view dateTo,
                           std::string& data) = 0;
  // Destination lookup of an address.
  virtual void STO_vip0008(std::string_view address, std::string& data) = 0;
  // Cancels a waybill number; true when the service confirms.
  virtual bool STO_vip0010(std::string_view billNo) = 0;

  // YTO. Transfer-centre code of an address.
  virtual void YTO_MddCode(std::string_view address, std::string& code) = 0;
  // Uploads the order at the row's cursor: mailNo;bigPen
  virtual void YTO_RequestOrder(TDataSet& row, std::string& result) = 0;
  // Withdraws the row's waybill; on success empties its SKDDH and KFNAME.
  virtual bool YTO_UpdateInfo(TDataSet& row) = 0;

  // ZTO. Waybill numbers left to the account.
  virtual void ZTO_GetCount(std::string& count) = 0;
  // Sorting mark between the sender and the row's receiver.
  virtual void ZTO_GetBigPen(TDataSet& row, std::string& mark) = 0;
  // Uploads the order at the row's cursor: mailno;mark
  virtual void ZTO_UpOrder(TDataSet& row, std::string& result) = 0;
  // Print mark of an address from the mark service; empty address: nothing sent.
  virtual void ZTO_GetMdd(std::string_view address, std::string& mark) = 0;
};

}  // namespace quillo
