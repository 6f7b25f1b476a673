#pragma once
// The sites of the marketplace accounts, as the accounts window lists them
// and table logintable stores them in LOGINWEB; the collection browser's
// automatic login compares LOGINWEB with exactly these texts.
#include <array>
#include <string_view>

namespace quillo {

inline constexpr std::string_view kLoginSiteTaobao = "淘宝网(www.taobao.com)";
inline constexpr std::string_view kLoginSiteGongxiao = "供销平台(gongxiao.tmall.com)";
inline constexpr std::array<std::string_view, 2> kLoginSites = {kLoginSiteTaobao, kLoginSiteGongxiao};

}  // namespace quillo
