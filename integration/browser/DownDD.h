#pragma once
// The download window's handlers without a widget toolkit: the run that
// walks the sold-items list pages in DownWeb and downloads each paid order
// through its consign page into the order tables, the retry of the failed
// ones, and the paging of the list. The Qt window (app/ui/DownDD.h) gives it
// its two browsers and forwards its clicks here; tests give it scripted
// browsers.
#include <string>
#include <vector>

#include "core/datamodule/PageWait.h"
#include "integration/browser/DownDDFormState.h"
#include "integration/browser/DownDDLists.h"

namespace quillo {

class TDataModule1;
class TWebBrowser;
class TWebCJFormState;

inline constexpr const char* kSoldItemsListPath =
    "/trade/itemlist/list_sold_items.htm?action=itemlist/SoldQueryAction&event_submit_do_query=1"
    "&auctionStatus=PAID&tabCode=waitSend";
inline constexpr const char* kLoadTimeoutMessage = "页面加载超时,订单下载被终止,共下载订单数:";

class TDownDDForm {
 public:
  // webCJ: the collection browser window that opened this one (its shop
  // user and item lists).
  TDownDDForm(TDataModule1& dm, TDownDDFormState& state, TWebCJFormState& webCJ, TWebBrowser& downWeb,
              TWebBrowser& downYZWeb);
  ~TDownDDForm();
  TDownDDForm(const TDownDDForm&) = delete;
  TDownDDForm& operator=(const TDownDDForm&) = delete;

  TDownDDFormState& State;
  TWebBrowser& DownWeb;
  TWebBrowser& DownYZWeb;
  // Loaded flags of both browsers, the stop flag and the page-load limit.
  TPageWait PageWait;

  void FormCreate();
  void FormShow();
  // Asked before the window closes: during a run the run is stopped and the
  // window closes once it has ended (false now); otherwise true.
  bool FormCloseQuery();
  void FormClose();

  void AutoBitBtnClick();
  void ReDownBtnClick();
  void SearShowBtnClick();
  void HeaderDblClick();
  void CloseBtnClick();

  // The current list page's number (0 when unknown); true when the page has
  // an enabled next-page button.
  bool HaveNextPage(int& pageNumber);
  // Clicks the next-page button of page: its position among the buttons
  // with a class, -1 (nothing clicked) when there is none.
  int ExecNextPage(const std::string& page);
  // The consign page's receiver (modifyAddress, else address) as one text
  // put after ">" in place of every data-url attribute of page.
  static std::string CTaobao(const std::string& page, const std::string& consign);

  bool Running() const { return running_; }
  int Downloaded() const { return count_; }
  const std::vector<std::string>& RetryLines() const { return retry_; }
  static std::string ConsignUrl(const std::string& id);
  static std::string MemoUrl(const std::string& id);

 private:
  enum class TOrderResult { Done, Stopped, TimedOut };
  TOrderResult DownloadOrder(const TDownDDLists& lists, std::size_t d, int pageNumber, const std::string& nick);
  // The consign page through the simple GET; a captcha or busy page is
  // shown in DownYZWeb for 10 seconds, then fetched once more.
  bool PrimeConsignPage(const std::string& id);
  // The steps after a successful save: service name, memo tip, "MODI".
  void CompleteOrder(const std::string& id);
  void Log(const std::string& line);
  void SetRowState(int row, const std::string& state);
  int FindRow(const std::string& id) const;
  void ShowOrderProgress(bool orders, int max);
  void EndRun(TOrderResult how, bool silent = false);

  TDataModule1& dm_;
  TWebCJFormState& webCJ_;
  bool priming_ = true;
  bool running_ = false;
  bool retrying_ = false;
  bool closeAfterRun_ = false;
  int count_ = 0;
  std::vector<std::string> retry_;
};

}  // namespace quillo
