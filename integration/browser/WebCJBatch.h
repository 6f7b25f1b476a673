#pragma once
// The batch runs of the collection browser's toolbar: "批量采集" over the
// sold-items list or the distributor platform's supplier order list, and
// "采集标题" over the list of items on sale. TWebCJForm's CJTBItemClick and
// CJSPTBItemClick run them; these are their messages and page tests.
#include <string>
#include <string_view>

namespace quillo {

class TMarketHosts;
class TWebCJForm;

inline constexpr const char* kBatchQuestion =
    "重要提醒：【批量采集】按钮采集订单速度慢，现已改为使用【下载订单】按钮，是否继续?";
inline constexpr const char* kNotBatchPageMessage = "此页面不能进行批量采集,请点击已卖出的宝贝页面进行批量采集";
inline constexpr const char* kBusyPageMessage = "限制访问流量，请稍候再试";
inline constexpr const char* kCaptchaTitle = "淘宝规则频繁查询,请输入验证码";
inline constexpr const char* kCaptchaNote = "等待输入验证码...";
inline constexpr const char* kSearchWarning = "重要提示:请使用淘宝页面订单搜索功能,以避免采集历史所有订单,影响速度!";
// A page that does not come within the page-load limit ends the run.
inline constexpr const char* kPageTimeoutMessage = "页面长时间没有打开,采集已停止,请检查网络后再试";
inline constexpr const char* kTitlesQuestion =
    "将对所有出售中的宝贝进行采集标题,如果已有此标题,不会重复采集,是否继续?";
inline constexpr const char* kNotTitlesPageMessage = "此页面不能进行批量采集宝贝标题,请点击出售中的宝贝页面进行采集";
// Width of the captcha's progress window, which is centred on the browser window.
inline constexpr int kCaptchaWindowWidth = 316;

std::string SoldItemsProgressTitle(int page);
std::string DistributorProgressTitle(int page);
std::string TitlesProgressTitle(int page, int last);
std::string TurningToPageTitle(int page);
std::string OrderProgressPrompt(std::string_view number);
// "批量数据采集完毕,共采集" + n + "条数据", with ", 失败" + f + "条" when some failed.
std::string BatchDoneMessage(int successes, int failures);
std::string TitlesDoneMessage(int items);

// Which list a page address shows (hosts from TMarketHosts).
bool IsSoldItemsAddress(std::string_view url, const TMarketHosts& hosts);
bool IsSupplierOrdersAddress(std::string_view url, const TMarketHosts& hosts);
bool IsItemsOnSaleAddress(std::string_view url, const TMarketHosts& hosts);
// The third marketplace's selling page, where the title run ends silently.
bool IsThirdMarketSellingAddress(std::string_view url);

// The value of the attribute `name` ("货号") on a tidied item page: the
// first non-empty of three tries, trimmed; the name matches only itself.
std::string ItemAttribute(std::string_view itemPage, std::string_view name);

// The runs themselves (WebCJBatch.cpp, WebCJTitles.cpp).
void RunBatchCollection(TWebCJForm& form);
void RunTitleCollection(TWebCJForm& form);

}  // namespace quillo
