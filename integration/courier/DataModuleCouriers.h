#pragma once
// The data module's courier services: its four HTTP clients and the STO,
// YTO and ZTO clients over them, reading the program's "Log" folder and
// "QuilloSet.ini", the open account window (TWindowRefs::DZMDPrintForm) and
// the main window's ZTOSendEdit. Installed into the module for as long as
// this object lives, so the module's STO_*, YTO_* and ZTO_* operations reach
// them. Made after the program folder (ExePath) is known.
#include "core/datamodule/DataM.h"
#include "integration/courier/CourierClients.h"
#include "integration/courier/CourierContext.h"
#include "integration/courier/CourierHttpClients.h"

namespace quillo {

class TDataModuleCouriers {
 public:
  explicit TDataModuleCouriers(TDataModule1& dataModule);
  ~TDataModuleCouriers();
  TDataModuleCouriers(const TDataModuleCouriers&) = delete;
  TDataModuleCouriers& operator=(const TDataModuleCouriers&) = delete;

  TCourierServices& Services() { return services_; }
  // The HTTP clients, for a caller (a test) that sets its own time-outs.
  TCourierHttpClients& HttpClients() { return clients_; }

 private:
  TDataModule1& dataModule_;
  TCourierHttpClients clients_;
  TCourierContext context_;
  TCourierServices services_;
};

}  // namespace quillo
