/*
 * Ties the account window's edits to TCourierAccount through a table of member pointers, so
 * Account and ShowAccount copy all nineteen edits in one loop each. The constructor shows the
 * defaults. FormShow then lays over them what the settings file holds for the sender and for Tag's
 * page, and FormClose saves the edits back for the same Tag. DZMDPrintFormAccount gives the
 * clients a source that reads the window through TWindowRefs at call time, and
 * TDZMDPrintFormInstance keeps that reference set while the window lives.
 */
#include "integration/courier/DZMDPrintF.h"

#include <array>
#include <string_view>

#include "core/text/qmvfun.h"
#include "integration/courier/CourierAccountSettings.h"
#include "integration/courier/ZTOCountQuery.h"

namespace quillo {
namespace {

// Each edit and the account value of the same name.
struct TEditValue {
  TEditState TDZMDPrintFormState::*edit;
  std::string TCourierAccount::*value;
};

// One row for each string member of TCourierAccount; PrintTypeIndex is not text and is copied
// apart.
constexpr std::array<TEditValue, 19> kEditValues{{
    {&TDZMDPrintFormState::JJNameEdit, &TCourierAccount::JJNameEdit},
    {&TDZMDPrintFormState::JJTelEdit, &TCourierAccount::JJTelEdit},
    {&TDZMDPrintFormState::JJMobEdit, &TCourierAccount::JJMobEdit},
    {&TDZMDPrintFormState::JJShenEdit, &TCourierAccount::JJShenEdit},
    {&TDZMDPrintFormState::JJShiEdit, &TCourierAccount::JJShiEdit},
    {&TDZMDPrintFormState::JJQuEdit, &TCourierAccount::JJQuEdit},
    {&TDZMDPrintFormState::JJAddressEdit, &TCourierAccount::JJAddressEdit},
    {&TDZMDPrintFormState::STbasepathEdit, &TCourierAccount::STbasepathEdit},
    {&TDZMDPrintFormState::STcusnameEdit, &TCourierAccount::STcusnameEdit},
    {&TDZMDPrintFormState::STcuspwdEdit, &TCourierAccount::STcuspwdEdit},
    {&TDZMDPrintFormState::STcusiteEdit, &TCourierAccount::STcusiteEdit},
    {&TDZMDPrintFormState::STInputEdit, &TCourierAccount::STInputEdit},
    {&TDZMDPrintFormState::YTbasepathEdit, &TCourierAccount::YTbasepathEdit},
    {&TDZMDPrintFormState::YTCustIDEdit, &TCourierAccount::YTCustIDEdit},
    {&TDZMDPrintFormState::YTCustPWDEdit, &TCourierAccount::YTCustPWDEdit},
    {&TDZMDPrintFormState::YTMddUrlEdit, &TCourierAccount::YTMddUrlEdit},
    {&TDZMDPrintFormState::ZTUrlEdit, &TCourierAccount::ZTUrlEdit},
    {&TDZMDPrintFormState::ZTPartnerEdit, &TCourierAccount::ZTPartnerEdit},
    {&TDZMDPrintFormState::ZTPWDEdit, &TCourierAccount::ZTPWDEdit},
}};

// The courier of each page: the caption's prefix and SetBtn's caption.
struct TCourierPage {
  std::string_view name;
  std::string_view setCaption;
};

// Indexed by Tag, in the order of kCourierPageSTO, kCourierPageYTO and kCourierPageZTO.
constexpr std::array<TCourierPage, 3> kCourierPages{{
    {"申通", "同步至申通并打印"},
    {"圆通", "同步至圆通并打印"},
    {"中通", "同步至中通并打印"},
}};

}  // namespace

TDZMDPrintFormState::TDZMDPrintFormState(std::string settingsFile, ICourierServices& services)
    : TFormState("TDZMDPrintForm"), settingsFile_(std::move(settingsFile)), services_(services) {
  SetCaption("电子面单打印");
  for (TEditState* password : {&STcuspwdEdit, &YTCustPWDEdit, &ZTPWDEdit}) password->PasswordChar = '*';
  PrintTypeCombo.SetItems({"上传订单并打印(用软件模板打印)", "只上传订单信息(用申通客户端打印)"});
  // The defaults go in before any load, so the pages of couriers other than Tag, which FormShow
  // does not load, still hold the default addresses.
  ShowAccount(DefaultCourierAccount());
  ZTOSearBtn.SetCaption("查询剩余单号");
  // STO's caption, matching Tag's initial 0 until FormShow names the shown courier.
  SetBtn.SetCaption(std::string(kCourierPages[0].setCaption));
  CloseBtn.SetCaption("退出");
  SetOnClick("ZTOSearBtn", [this] { ZTOSearBtnClick(); });
  // Both buttons only set the modal result; the saving is done by FormClose.
  SetOnClick("SetBtn", [this] { SetModalResult(mrOk); });
  SetOnClick("CloseBtn", [this] { SetModalResult(mrCancel); });
}

void TDZMDPrintFormState::FormShow() {
  Notebook1.SetPageIndex(Tag);
  // Starts from the edits as they stand, so only the sender rows and Tag's rows are overwritten
  // and the other pages keep their text.
  TCourierAccount account = Account();
  LoadCourierAccount(settingsFile_, Tag, account);
  ShowAccount(account);
  // A Tag outside 0..2 still loads the sender values but leaves the caption and SetBtn unchanged.
  if (Tag >= 0 && Tag < static_cast<int>(kCourierPages.size())) {
    const TCourierPage& page = kCourierPages[static_cast<size_t>(Tag)];
    // The courier name goes before the current caption, e.g. "申通" + "电子面单打印".
    SetCaption(std::string(page.name) + Caption());
    SetBtn.SetCaption(std::string(page.setCaption));
  }
}

// Account() is read at close time, so the text in the edits at that moment is what gets stored.
void TDZMDPrintFormState::FormClose() { SaveCourierAccount(settingsFile_, Tag, Account()); }

// The count is asked of services_, not read from the edits directly.
void TDZMDPrintFormState::ZTOSearBtnClick() { ShowMsg(ZTOCountMessage(services_), kDefaultMsgCaption); }

TCourierAccount TDZMDPrintFormState::Account() const {
  TCourierAccount account;
  // Reads every edit through its member pointer into the account member named beside it.
  for (const TEditValue& e : kEditValues) account.*e.value = (this->*e.edit).Text();
  account.PrintTypeIndex = PrintTypeCombo.ItemIndex();
  return account;
}

void TDZMDPrintFormState::ShowAccount(const TCourierAccount& account) {
  for (const TEditValue& e : kEditValues) (this->*e.edit).SetText(account.*e.value);
  PrintTypeCombo.SetItemIndex(account.PrintTypeIndex);
}

TCourierAccountSource DZMDPrintFormAccount(const TWindowRefs& windows) {
  // windows is captured by reference and must outlive the source. Each call looks at DZMDPrintForm
  // anew, so once the window is unregistered the source gives nothing.
  return [&windows]() -> std::optional<TCourierAccount> {
    if (!windows.DZMDPrintForm) return std::nullopt;
    // Returns a copy of the edits at this moment, not a live view.
    return windows.DZMDPrintForm->Account();
  };
}

TDZMDPrintFormInstance::TDZMDPrintFormInstance(TWindowRefs& windows, std::string settingsFile,
                                               ICourierServices& services)
    : windows_(windows), form_(std::make_unique<TDZMDPrintFormState>(std::move(settingsFile), services)) {
  // Registered at once, so the clients can read this window from the moment it exists.
  windows_.DZMDPrintForm = form_.get();
}

TDZMDPrintFormInstance::~TDZMDPrintFormInstance() {
  // Cleared first, so nothing finds a window that is going.
  if (windows_.DZMDPrintForm == form_.get()) windows_.DZMDPrintForm = nullptr;
  form_.reset();
}

}  // namespace quillo
