/*
 * Implements the SMS gateway client. Each public call builds a path and query whose values pass
 * through SMSEncode, and Get sends it to the configured host with fixed timeouts and runs the body
 * through SMSDecode. HTTP failures are rewritten as messages naming only the host, so the query
 * string, which holds the password or its digest, is not shown to the user.
 */
#include "core/datamodule/SMSInterFace.h"

#include "core/text/TextHelpers.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/HttpPort.h"
#include "platform/text/Md5.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Returns -1 for any character that is not a hexadecimal digit, and SMSDecode then drops that
// escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Escaped(unsigned char c) {
  // Example: byte 0xB0 becomes "%B0" and a blank becomes "%20".
  if (c < 32 || c >= 128) return true;
  return std::string_view(" #%*+<>&=").find(static_cast<char>(c)) != std::string_view::npos;
}

// Why a request failed, for the seller: what happened and what to try.
std::string SmsFailureText(const EHttpError& e, const std::string& host) {
  switch (e.Kind()) {
    case THttpErrorKind::Connect:
      return "无法连接短信网关 " + host + "，请检查网络，以及 QuilloSet.ini 中 [SMS] HOST 的地址是否正确。";
    case THttpErrorKind::Timeout:
      return "短信网关 " + host + " 在" + std::to_string(kSmsTimeoutMs / 1000) +
             "秒内没有应答，请检查网络后稍后再试。";
    case THttpErrorKind::Tls:
      return "与短信网关 " + host + " 的安全连接失败（证书不被信任），请检查 [SMS] HOST 的地址。";
    case THttpErrorKind::Status:
      return "短信网关 " + host + " 返回错误（HTTP " + std::to_string(e.Status()) +
             "），请稍后再试；一直如此时请联系短信服务商。";
    default:
      return "与短信网关 " + host + " 的连接中断，没有收到完整的回复，请稍后再试。";
  }
}

}  // namespace

std::string SMSGatewayHost(const std::string& settingsFile) {
  std::string host = Trim(TIniFile(settingsFile).ReadString("SMS", "HOST", ""));
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

std::string SMSEncode(std::string_view utf8) {
  std::string out;
  for (unsigned char c : Utf8ToGbk(utf8)) {
    if (Escaped(c)) {
      out += '%';
      out += kHexDigits[c >> 4];
      out += kHexDigits[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string SMSDecode(std::string_view body) {
  std::string bytes;
  for (std::size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c == '+') {
      bytes += ' ';
    } else if (c != '%') {
      bytes += c;
    } else {
      // A "%" takes the two characters after it, whatever they are.
      const int high = i + 1 < body.size() ? HexValue(body[i + 1]) : -1;
      const int low = i + 2 < body.size() ? HexValue(body[i + 2]) : -1;
      // An escape is kept only when both digits are valid and the byte is not 0: "%41" gives 'A',
      // while "%00" and "%G1" give nothing. In every case i moves past two characters, so a
      // cut-off escape at the end is dropped whole.
      if (high >= 0 && low >= 0 && (high | low) != 0) bytes += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return GbkToUtf8(bytes);
}

std::string TSMSGateway::Get(const std::string& pathAndQuery) const {
  // Both host checks run before any request, so a missing or non-http(s) host fails without
  // contacting the network.
  if (host_.empty()) throw ESmsGatewayError(kSmsNoHost);
  if (!host_.starts_with("http://") && !host_.starts_with("https://"))
    throw ESmsGatewayError("短信网关地址“" + host_ +
                           "”不正确：QuilloSet.ini 中 [SMS] HOST 须以 http:// 或 https:// 开头。");
  THttpRequest request;
  request.Url = host_ + pathAndQuery;
  THttpOptions options;
  options.ConnectTimeoutMs = kSmsTimeoutMs;
  options.TransferTimeoutMs = kSmsTimeoutMs;
  try {
    return SMSDecode(HttpClient().Send(request, options).Body);
  } catch (const EHttpError& e) {
    // e.what() may quote the address, password included: never shown.
    throw ESmsGatewayError(SmsFailureText(e, host_));
  }
}

std::string TSMSGateway::SMSQuery(std::string_view user, std::string_view password) const {
  return Get("/Api/Query.aspx?username=" + SMSEncode(user) + "&password=" + SMSEncode(password));
}

std::string TSMSGateway::SMSSend(std::string_view user, std::string_view password, std::string_view mobiles,
                                 std::string_view content, TDateTime now) const {
  const std::string stamp = FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
  // The plain password is not sent here. The request carries the lower-case MD5 of the GBK bytes
  // of the password followed by the stamp, and the same stamp goes as timestamp.
  const std::string digest = Md5HexLower(Utf8ToGbk(std::string(password) + stamp));
  return Get("/Api/Send.aspx?username=" + SMSEncode(user) + "&password=" + digest + "&mobiles=" +
             SMSEncode(mobiles) + "&content=" + SMSEncode(content) + "&f=1" + "&timestamp=" + SMSEncode(stamp));
}

std::string TSMSGateway::SMSChgPwd(std::string_view user, std::string_view password,
                                   std::string_view newPassword) const {
  return Get("/Api/ChgPwd.aspx?username=" + SMSEncode(user) + "&password=" + SMSEncode(password) +
             "&newpwd=" + SMSEncode(newPassword));
}

}  // namespace quillo
