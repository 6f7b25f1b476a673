#pragma once
// What one call of a courier client works with: the account window's values
// at the moment of the call, and the secrets its log lines must not hold
// (every account key and password, the STO data digest, the YTO app secret,
// app key and user id), masked before a line is written.
#include <optional>
#include <string_view>

#include "integration/courier/CourierContext.h"
#include "integration/courier/SecretMask.h"

namespace quillo {

class TCourierCall {
 public:
  explicit TCourierCall(const TCourierContext& context);

  bool HasAccount() const { return account_.has_value(); }
  // Raises std::runtime_error(kNoAccountWindow) when no account window is open.
  const TCourierAccount& Account() const;

  // Appends text, secrets masked, to the log file name (WirteLogRec).
  void Log(std::string_view name, std::string_view text) const;

 private:
  const TCourierContext& context_;
  std::optional<TCourierAccount> account_;
  TSecretMask mask_;
};

}  // namespace quillo
