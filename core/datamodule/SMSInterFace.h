#pragma once
// The SMS gateway client: three GET requests (balance, send, password
// change) through the installed HTTP client. Every call returns the reply
// body percent-decoded and read as GBK; a gateway that cannot be reached,
// does not answer in time or answers with an error status raises
// ESmsGatewayError with a sentence for the seller. The request address
// carries the account's password, so it is never written to a log or a
// message: failures name the gateway's host only.
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/text/DateTime.h"

namespace quillo {

// Connecting, sending, receiving and waiting each end after this long.
inline constexpr int kSmsTimeoutMs = 6000;

// No gateway is built in: the seller names the SMS service's address in
// "QuilloSet.ini" [SMS] HOST. Until then every request says this.
inline constexpr const char* kSmsNoHost =
    "请先设置短信网关地址：在程序文件夹的 QuilloSet.ini 中写入 [SMS] HOST=短信服务商给出的网关地址"
    "（如 https://网关主机），保存后再试。";

// [SMS] HOST of the settings file (read only), trimmed and without a
// trailing "/"; empty when not set.
std::string SMSGatewayHost(const std::string& settingsFile);

// A request that got no usable reply: what() is the reason in Chinese,
// naming the gateway's host and never the request's address.
class ESmsGatewayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// e(x): the UTF-8 text as GBK bytes, each byte below 32 or from 128 up, and
// blank, "#", "%", "*", "+", "<", ">", "&" and "=" as "%" and two upper-case
// hexadecimal digits; "&" and "=" are encoded so that a value can neither
// add nor cut a parameter. Every other byte goes as it is.
std::string SMSEncode(std::string_view utf8);
// A reply body: "+" becomes a blank, "%" and two hexadecimal digits the byte
// they give (1 to 255), any other "%" pair is dropped with its "%"; the
// bytes are then read as GBK.
std::string SMSDecode(std::string_view body);

// Each call raises ESmsGatewayError when the host is empty or not an
// http(s) address, or when the request fails.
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
