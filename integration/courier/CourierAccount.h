#pragma once
// The account values the courier clients read at call time: the texts of
// the account window's edits, as typed, named after the edits. The clients
// ask a source each time they are called; a source that gives nothing means
// no account window is open.
#include <functional>
#include <optional>
#include <string>

namespace quillo {

struct TCourierAccount {
  // Sender data sent with every upload (shared by the three couriers).
  std::string JJNameEdit, JJTelEdit, JJMobEdit;
  std::string JJShenEdit, JJShiEdit, JJQuEdit, JJAddressEdit;
  // STO.
  std::string STbasepathEdit;  // base address, ends with "/"
  std::string STcusnameEdit, STcuspwdEdit, STcusiteEdit, STInputEdit;
  int PrintTypeIndex = 0;      // PrintTypeCombo
  // YTO.
  std::string YTbasepathEdit, YTCustIDEdit, YTCustPWDEdit, YTMddUrlEdit;
  // ZTO.
  std::string ZTUrlEdit, ZTPartnerEdit, ZTPWDEdit;
};

using TCourierAccountSource = std::function<std::optional<TCourierAccount>()>;

}  // namespace quillo
