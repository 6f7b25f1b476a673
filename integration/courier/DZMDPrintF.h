#pragma once
// The electronic-waybill account window ("电子面单打印"): the seller's
// accounts at the STO, YTO and ZTO services and the sender data sent with
// every upload. The printing road creates it for one print job, sets Tag to
// the courier (0 STO, 1 YTO, 2 ZTO), shows it modally and keeps it while
// the courier clients read its edits through TWindowRefs::DZMDPrintForm.
// Showing loads the sender values and the shown courier's page from
// "QuilloSet.ini"; closing (OK or Cancel alike) saves them, scrambled.
#include <memory>
#include <string>

#include "core/datamodule/CourierServices.h"
#include "core/state/WindowRefs.h"
#include "integration/courier/CourierAccount.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TDZMDPrintFormState : public TFormState {
 public:
  // settingsFile: the program's "QuilloSet.ini"; services: what the count
  // query asks (the data module's courier services).
  TDZMDPrintFormState(std::string settingsFile, ICourierServices& services);

  // The courier whose page is shown and whose keys are loaded and saved.
  int Tag = 0;

  // Sender data, shared by the three couriers.
  TEditState JJNameEdit{this, "JJNameEdit"};
  TEditState JJTelEdit{this, "JJTelEdit"};
  TEditState JJMobEdit{this, "JJMobEdit"};
  TEditState JJShenEdit{this, "JJShenEdit"};
  TEditState JJShiEdit{this, "JJShiEdit"};
  TEditState JJQuEdit{this, "JJQuEdit"};
  TEditState JJAddressEdit{this, "JJAddressEdit"};
  TNotebookState Notebook1{this, "Notebook1", {"ST", "YTO", "ZTO"}};
  // STO page.
  TEditState STbasepathEdit{this, "STbasepathEdit"};
  TEditState STcusnameEdit{this, "STcusnameEdit"};
  TEditState STcuspwdEdit{this, "STcuspwdEdit"};
  TEditState STcusiteEdit{this, "STcusiteEdit"};
  TEditState STInputEdit{this, "STInputEdit"};
  TComboBoxState PrintTypeCombo{this, "PrintTypeCombo", TComboBoxStyle::DropDownList};
  // YTO page.
  TEditState YTbasepathEdit{this, "YTbasepathEdit"};
  TEditState YTCustIDEdit{this, "YTCustIDEdit"};
  TEditState YTCustPWDEdit{this, "YTCustPWDEdit"};
  TEditState YTMddUrlEdit{this, "YTMddUrlEdit"};
  // ZTO page.
  TEditState ZTUrlEdit{this, "ZTUrlEdit"};
  TEditState ZTPartnerEdit{this, "ZTPartnerEdit"};
  TEditState ZTPWDEdit{this, "ZTPWDEdit"};
  TButtonState ZTOSearBtn{this, "ZTOSearBtn"};
  TButtonState SetBtn{this, "SetBtn"};      // closes with mrOk
  TButtonState CloseBtn{this, "CloseBtn"};  // closes with mrCancel

  // Shows the page of Tag, loads the sender values and that courier's keys
  // (a missing key: the edit's default; a damaged one: empty), and names
  // the courier in the caption and on SetBtn.
  void FormShow() override;
  // Saves the sender values and the keys of Tag's courier. Raises
  // EIniFileException when the settings file cannot be written.
  void FormClose() override;
  // "查询剩余单号": the ZTO count with the edits as they stand, shown in an
  // information box ("剩余面单号" + count + "张", or "查询失败").
  void ZTOSearBtnClick();

  // The edits as the courier clients read them, as typed.
  TCourierAccount Account() const;

 private:
  void ShowAccount(const TCourierAccount& account);

  std::string settingsFile_;
  ICourierServices& services_;
};

// The account source of the courier clients: the open account window's
// edits at call time; nothing while no account window is open.
TCourierAccountSource DZMDPrintFormAccount(const TWindowRefs& windows);

// The account window of one print job: created with TWindowRefs::DZMDPrintForm
// pointing at it, and the reference cleared when this object goes, just
// before the window is freed.
class TDZMDPrintFormInstance {
 public:
  TDZMDPrintFormInstance(TWindowRefs& windows, std::string settingsFile, ICourierServices& services);
  ~TDZMDPrintFormInstance();
  TDZMDPrintFormInstance(const TDZMDPrintFormInstance&) = delete;
  TDZMDPrintFormInstance& operator=(const TDZMDPrintFormInstance&) = delete;

  TDZMDPrintFormState& operator*() const { return *form_; }
  TDZMDPrintFormState* operator->() const { return form_.get(); }

 private:
  TWindowRefs& windows_;
  std::unique_ptr<TDZMDPrintFormState> form_;
};

}  // namespace quillo
