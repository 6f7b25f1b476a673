#pragma once
// The marketplace sites an account can log in to, as the accounts window
// lists them and stores them in logintable.LOGINWEB: the automatic login
// compares the stored text with exactly these.
namespace quillo {

inline constexpr const char* kLoginSiteMarket = "淘宝网(myseller.taobao.com)";
inline constexpr const char* kLoginSiteDistributor = "供销平台(gongxiao.tmall.com)";
inline constexpr const char* kLoginSites[] = {kLoginSiteMarket, kLoginSiteDistributor};

// The key the stored account passwords are scrambled with.
inline constexpr const char* kAccountPasswordKey = "938257";

}  // namespace quillo
