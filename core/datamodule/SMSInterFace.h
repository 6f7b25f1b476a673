#pragma once
// The SMS gateway client: three GET requests (balance, send, password
// change) through the installed HTTP client. Every call returns the reply
// body percent-decoded and read as GBK, or an empty text when the gateway
// did not answer in time or failed; the request address carries the
// account's password, so it is never written to a log or a message.
#include <string>
#include <string_view>

#include "platform/text/DateTime.h"

namespace quillo {

// The gateway's base address when "QuilloSet.ini" [SMS] HOST names none.
inline constexpr const char* kSmsDefaultHost = "http://sms.quillo-sms.cn";
// Connecting, sending, receiving and waiting each end after this long.
inline constexpr int kSmsTimeoutMs = 6000;

// [SMS] HOST of the settings file (read only), else kSmsDefaultHost; without
// a trailing "/".
std::string SMSGatewayHost(const std::string& settingsFile);

// e(x): the UTF-8 text as GBK bytes, each byte below 32 or from 128 up, and
// blank, "#", "%", "*", "+", "<", ">", "&" and "=" as "%" and two upper-case
// hexadecimal digits; "&" and "=" are encoded so that a value can neither
// add nor cut a parameter. Every other byte goes as it is.
std::string SMSEncode(std::string_view utf8);
// A reply body: "+" becomes a blank, "%" and two hexadecimal digits the byte
// they give (1 to 255), any other "%" pair is dropped with its "%"; the
// bytes are then read as GBK.
std::string SMSDecode(std::string_view body);

class TSMSGateway {
 public:
  explicit TSMSGateway(std::string host) : host_(std::move(host)) {}

  std::string SMSQuery(std::string_view user, std::string_view password) const;
  // now: the local time stamped into the request and its digest.
  std::string SMSSend(std::string_view user, std::string_view password, std::string_view mobiles,
                      std::string_view content, TDateTime now) const;
  std::string SMSChgPwd(std::string_view user, std::string_view password, std::string_view newPassword) const;

 private:
  std::string Get(const std::string& pathAndQuery) const;
  std::string host_;
};

}  // namespace quillo
