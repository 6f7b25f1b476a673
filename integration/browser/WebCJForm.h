#pragma once
// The collection browser window's handlers without a widget toolkit: its
// creation and closing with the settings it keeps, the new-window rule of
// its two visible browsers, the toolbar, the seller-nick detection the
// batch operations share, and the automatic logins. The Qt window
// (app/ui/WebCJ.h) gives it its browsers and forwards its clicks here;
// tests give it scripted browsers.
//
// The batch collection and the title collection run here (WebCJBatch.h);
// the download and batch shipping belong to other windows, which install
// themselves into WebCJHooks() at program start.
#include <functional>
#include <string>

#include "core/datamodule/PageWait.h"
#include "core/state/WebCJFormState.h"

namespace quillo {

class TDataModule1;
class TWebBrowser;
class TWebCJForm;

struct TWebCJHooks {
  std::function<void(TWebCJForm&)> ShowDownDDForm;   // download of paid orders, modal
  std::function<void(TWebCJForm&)> ShowSelFHForm;    // batch mark-shipped, modal
};
TWebCJHooks& WebCJHooks();

inline constexpr const char* kNoSellerMessage = "未检测到登陆用户,请先登陆帐户";
inline constexpr const char* kNotMarketPageMessage = "此页面不能进行批量发货,请点击已卖出的宝贝页面";
inline constexpr const char* kSoldItemsPath = "/trade/itemlist/list_sold_items.htm";
inline constexpr const char* kSupplierOrdersPath = "/supplier/order/order_list.htm";
// Rounds of the distributor login's wait for its password form (200 ms each).
inline constexpr int kDistributorLoginRounds = 50;

class TWebCJForm {
 public:
  TWebCJForm(TDataModule1& dm, TWebCJFormState& state, TWebBrowser& webB1, TWebBrowser& webB2,
             TWebBrowser& tempWebB);
  ~TWebCJForm();
  TWebCJForm(const TWebCJForm&) = delete;
  TWebCJForm& operator=(const TWebCJForm&) = delete;

  TDataModule1& DataModule() const { return dm_; }
  TWebCJFormState& State;
  TWebBrowser& WebB1;
  TWebBrowser& WebB2;
  TWebBrowser& TempWebB;
  // Loaded flags of the three browsers and the window's stop flag.
  TPageWait PageWait;

  TWebBrowser& ActiveBrowser() const;
  // Brings WebB1 (1) or WebB2 (2) to the front and makes it the active one.
  void SetActiveBrowser(int browser);

  void FormCreate();
  void FormShow();
  // Settings written, lists freed, browsers stopped, every wait ended; the
  // window hides and is freed once no operation of it runs any more.
  void FormClose();
  // Called when the window may be freed (WebCJForm is cleared just before).
  std::function<void()> OnRelease;
  bool Released() const { return released_; }

  // ---- toolbar ----
  void PreTBItemClick();
  void NextTBItemClick();
  void RefTBItemClick();
  void MaxTBItemClick();
  void CloseTBItemClick();
  void ViewDataItemClick();
  void DownDDItemClick();
  void FHTBItemClick();
  void CJTBItemClick();
  void CJSPTBItemClick();
  // "采集时自动向后翻页" of the sold-items run: a warning when it follows the
  // pages of the seller's own search.
  void CB1Click();

  // The seller's nick and the markup variant from the active page's
  // navigation: SellerNick and the program's IEHtmlVer.
  void ReadSellerNick();

  // ---- automatic logins ----
  void AutoTaoBao(const std::string& user, const std::string& password);
  void AutoTaoBao2(const std::string& user, const std::string& password);
  void AutoPaiPai() {}

  // Holds the window while one of its operations runs: a close meanwhile
  // only stops and hides it; it is freed when the last one returns.
  class TOperation {
   public:
    explicit TOperation(TWebCJForm& form) : form_(form) { ++form_.running_; }
    ~TOperation();
    TOperation(const TOperation&) = delete;
    TOperation& operator=(const TOperation&) = delete;

   private:
    TWebCJForm& form_;
  };

 private:
  std::string SettingsFile() const;
  void ReadSettings();
  void WriteSettings();
  void Release();
  // Whether the browser shows a page of the login host (passwords go nowhere else).
  bool OnLoginPage(TWebBrowser& browser, bool distributor) const;

  TDataModule1& dm_;
  int running_ = 0;
  bool closed_ = false;
  bool released_ = false;
};

}  // namespace quillo
