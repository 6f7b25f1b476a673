/*
 * Builds the courier context from the data module's program folder, account window and main
 * window, and installs the services made from it into the module for as long as this object lives.
 */
#include "integration/courier/DataModuleCouriers.h"

#include "integration/courier/DZMDPrintF.h"

namespace quillo {
namespace {

TCourierContext ModuleContext(TDataModule1& dataModule) {
  TCourierContext context;
  context.LogPath = dataModule.Program().ExePath + "Log/";
  context.SettingsFile = dataModule.Program().ExePath + kSettingsFile;
  context.Account = DZMDPrintFormAccount(dataModule.Windows());
  context.MainForm = &dataModule.MainForm();
  return context;
}

}  // namespace

TDataModuleCouriers::TDataModuleCouriers(TDataModule1& dataModule)
    : dataModule_(dataModule), context_(ModuleContext(dataModule)), services_(clients_, context_) {
  dataModule_.SetCourierServices(&services_);
}

TDataModuleCouriers::~TDataModuleCouriers() {
  // The pointer is cleared only while it still points here, so services installed later by another
  // owner stay in place.
  if (dataModule_.CourierServices() == &services_) dataModule_.SetCourierServices(nullptr);
}

}  // namespace quillo
