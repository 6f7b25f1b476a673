#include "core/datamodule/SMSInterFace.h"

#include "platform/ports/HttpPort.h"
#include "platform/files/IniFiles.h"
#include "platform/text/Md5.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Escaped(unsigned char c) {
  if (c < 32 || c >= 128) return true;
  return std::string_view(" #%*+<>&=").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string SMSGatewayHost(const std::string& settingsFile) {
  std::string host = TIniFile(settingsFile).ReadString("SMS", "HOST", "");
  if (host.empty()) host = kSmsDefaultHost;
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
      if (high >= 0 && low >= 0 && (high | low) != 0) bytes += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return GbkToUtf8(bytes);
}

std::string TSMSGateway::Get(const std::string& pathAndQuery) const {
  THttpRequest request;
  request.Url = host_ + pathAndQuery;
  THttpOptions options;
  options.ConnectTimeoutMs = kSmsTimeoutMs;
  options.TransferTimeoutMs = kSmsTimeoutMs;
  try {
    return SMSDecode(HttpClient().Send(request, options).Body);
  } catch (const EHttpError&) {
    return {};  // the gateway's silence reads as an empty reply
  }
}

std::string TSMSGateway::SMSQuery(std::string_view user, std::string_view password) const {
  return Get("/Api/Query.aspx?username=" + SMSEncode(user) + "&password=" + SMSEncode(password));
}

std::string TSMSGateway::SMSSend(std::string_view user, std::string_view password, std::string_view mobiles,
                                 std::string_view content, TDateTime now) const {
  const std::string stamp = FormatDateTime("yyyy-mm-dd hh:nn:ss", now);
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
