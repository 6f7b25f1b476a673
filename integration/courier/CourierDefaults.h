#pragma once
// The installation's defaults for the courier services: the addresses the
// account window shows on first use, and the built-in values that a setting
// may replace. The hosts are placeholders of this installation; the
// services' own hosts go into "QuilloSet.ini" (README).
#include <string_view>

namespace quillo {

struct TCourierDefaults {
  std::string_view STOBasePath;        // [STDZMD] basepath
  std::string_view STODataDigest;      // [STDZMD] datadigest
  std::string_view YTOOrderUrl;        // [YTDZMD] basepath
  std::string_view YTOBaseDataUrl;     // [YTDZMD] mddurl
  std::string_view YTOAppSecret;       // [YTDZMD] appsecret
  std::string_view YTOAppKey;          // [YTDZMD] appkey
  std::string_view YTOUserId;          // [YTDZMD] userid: the id the service assigns
  std::string_view ZTOPartnerUrl;      // [ZTDZMD] basepath
  std::string_view ZTOMarkUrl;         // [ZTDZMD] markurl
};

inline constexpr TCourierDefaults kCourierDefaults{
    "http://sto-ewaybill.example.com/",
    "7c19b3e8a4d06f2157e9c3b80a6d4f21",
    "http://yto-order.example.com/CommonOrderModeBServlet.action",
    "http://yto-basedata.example.com:8001/BaseDataManagent",
    "Rb8xKe",
    "hTm2ub",
    "placeholders",
    "http://zto-partner.example.com/client/interface.php",
    "http://zto-mark.example.com/zto/api_utf8/mark",
};

}  // namespace quillo
