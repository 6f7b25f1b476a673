/*
 * Takes a snapshot of the account when the call is built. The mask is made from the three
 * passwords and from the hand-set values in the settings file, so each later Log call masks them
 * without reading the file again.
 */
#include "integration/courier/CourierCall.h"

#include <stdexcept>

#include "core/text/LogFiles.h"
#include "integration/courier/CourierAccountSettings.h"

namespace quillo {

TCourierCall::TCourierCall(const TCourierContext& context) : context_(context) {
  // An empty source and one that gives nothing both leave account_ empty; the passwords are then
  // skipped, but the settings-file values below are still masked.
  if (context.Account) account_ = context.Account();
  if (account_) {
    mask_.Add(account_->STcuspwdEdit);
    mask_.Add(account_->YTCustPWDEdit);
    mask_.Add(account_->ZTPWDEdit);
  }
  mask_.Add(STODataDigest(context.SettingsFile));
  const TYTOBaseDataKeys keys = YTOBaseDataKeys(context.SettingsFile);
  mask_.Add(keys.AppSecret);
  mask_.Add(keys.AppKey);
  mask_.Add(keys.UserId);
  mask_.Add(YTOWithdrawAccount(context.SettingsFile).CustPwd);
}

const TCourierAccount& TCourierCall::Account() const {
  if (!account_) throw std::runtime_error(kNoAccountWindow);
  return *account_;
}

void TCourierCall::Log(std::string_view name, std::string_view text) const {
  WirteLogRec(context_.LogPath, name, mask_.Apply(text));
}

}  // namespace quillo
