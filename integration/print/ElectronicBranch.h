#pragma once
// The electronic-waybill branch of the order list's two printing roads. An
// electronic template prints no pre-printed form: each order is first sent
// to the courier's service, which answers with the waybill number and the
// sorting mark the template prints. The branch opens the seller's account
// window for the run, numbers and uploads the orders, stores the answers in
// the order (through the list's FHMQ for a batch) and tells the road whether
// to print:
//   - one row: true prints the row, false ends the operation;
//   - a batch (TempPrintQ): true leaves TempPrintQ reopened on the accepted
//     orders, false ends the operation.
// Courier upload state lives in fhm.KFNAME: empty (not sent), "TSERR" (STO
// answered without a number), a YTO transfer-centre code (code obtained),
// "TSOK" or "TSOK" + code (accepted). Only "TSOK" orders are printed.
#include <string>

namespace quillo {

class TDataModule1;
class TDataSet;
class TReportPrintRoad;

class TElectronicBranch {
 public:
  explicit TElectronicBranch(TDataModule1& dm) : dm_(dm) {}

  bool SingleRow(TDataSet& row);
  bool Batch();

  // Makes this the road's electronic branch.
  void InstallInto(TReportPrintRoad& road);

 private:
  TDataModule1& dm_;
};

// The account window's page for a template's courier: 0 STO, 1 YTO, 2 ZTO;
// a courier naming none of them takes the STO page.
int CourierPage(const std::string& courier);

// A waybill number the order can hold and print: not empty, no control
// character, at most SKDDH's 32 bytes. Anything else counts as no number.
bool UsableWaybillNumber(const std::string& number);

}  // namespace quillo
