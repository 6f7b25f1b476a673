// The data module's courier operations: forwarded to the installed courier
// services, which integration/ builds over the module's HTTP clients.
#include <stdexcept>

#include "core/text/CourierText.h"
#include "core/datamodule/DataM.h"
#include "core/text/LogFiles.h"

namespace quillo {

// Every courier call below goes through Couriers(). A call made before courier services are
// installed therefore throws std::logic_error rather than reaching a missing service.
ICourierServices& TDataModule1::Couriers() const {
  if (!courierServices_) throw std::logic_error("no courier services installed in the data module");
  return *courierServices_;
}

// The courier calls hand back their results only through the reference arguments or the bool that
// the service returns; the module passes them on without change.
void TDataModule1::STO_vip0009(int count, std::string& numbers) { Couriers().STO_vip0009(count, numbers); }
void TDataModule1::STO_vip0007(TDataSet& row, std::string& result) { Couriers().STO_vip0007(row, result); }
void TDataModule1::STO_vip0001(std::string_view dateFrom, std::string_view dateTo, std::string& data) {
  Couriers().STO_vip0001(dateFrom, dateTo, data);
}
void TDataModule1::STO_vip0008(std::string_view address, std::string& data) {
  Couriers().STO_vip0008(address, data);
}
bool TDataModule1::STO_vip0010(std::string_view billNo) { return Couriers().STO_vip0010(billNo); }

void TDataModule1::YTO_MddCode(std::string_view address, std::string& code) {
  Couriers().YTO_MddCode(address, code);
}
void TDataModule1::YTO_RequestOrder(TDataSet& row, std::string& result) {
  Couriers().YTO_RequestOrder(row, result);
}
bool TDataModule1::YTO_UpdateInfo(TDataSet& row) { return Couriers().YTO_UpdateInfo(row); }

void TDataModule1::ZTO_GetCount(std::string& count) { Couriers().ZTO_GetCount(count); }
void TDataModule1::ZTO_GetBigPen(TDataSet& row, std::string& mark) { Couriers().ZTO_GetBigPen(row, mark); }
void TDataModule1::ZTO_UpOrder(TDataSet& row, std::string& result) { Couriers().ZTO_UpOrder(row, result); }
void TDataModule1::ZTO_GetMdd(std::string_view address, std::string& mark) {
  Couriers().ZTO_GetMdd(address, mark);
}

// The log folder is made by joining ExePath and "Log/" directly, with no separator added between
// them, so ExePath has to end in one.
void TDataModule1::WirteLogRec(std::string_view name, std::string_view text) const {
  quillo::WirteLogRec(program_.ExePath + "Log/", name, text);
}

// GetFGStr and GetMDDStr only forward to the quillo free functions of the same name. The explicit
// namespace qualification keeps each member from calling itself.
std::string TDataModule1::GetFGStr(std::string_view text, std::string_view separator) {
  return quillo::GetFGStr(text, separator);
}

std::string TDataModule1::GetMDDStr(std::string_view text) { return quillo::GetMDDStr(text); }

}  // namespace quillo
