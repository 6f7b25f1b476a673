#pragma once
// The batch-shipping window TSelFHForm ("选择订单进行自动发货"): it lists the
// orders of the shop user logged in in the collection browser, and for each
// ticked order and each of its marketplace order ids opens the consign page
// in its hidden browser FHTempWeb, picks the shipping mode's tab, fills the
// courier and waybill number (or ships without logistics), confirms and
// reads the result. An order whose every id shipped is marked YFH and, when
// the main window says so, its buyer gets the shipping SMS.
//
// The run stays on the user-interface thread and processes messages while
// pages load, so the same button stops it; a close meanwhile stops it first.
// The Qt window (app/ui/SelFH.h) gives it the browser; tests a scripted one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/datamodule/PageWait.h"
#include "dbengine/dataset/KelpTable.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DataSource.h"
#include "platform/controls/FormState.h"
#include "platform/data/GridLayoutStorage.h"
#include "platform/controls/MenuItemState.h"

namespace quillo {

class TDataModule1;
class TWebBrowser;
class TWebCJFormState;

inline constexpr const char* kSelFHSection = "SELFH";
inline constexpr const char* kSelFHLayoutSection = "SELFHFORM";
inline constexpr const char* kStartShippingCaption = "发货直通车";
inline constexpr const char* kStopShippingCaption = "终止发货";
inline constexpr const char* kShippingStopped = "批量发货终止";
// The longest wait for the page after a confirm click.
inline constexpr uint32_t kConfirmResultWaitMs = 4000;
// The time-out of the shipped check's GET.
inline constexpr int kShippedCheckTimeoutMs = 6000;
// Pause between re-reads of a consign page.
inline constexpr uint32_t kConsignRereadMs = 500;

class TSelFHFormState : public TFormState {
 public:
  // collection: the collection browser window, for its shop user and its
  // four filter boxes.
  TSelFHFormState(TDataModule1& dm, const TWebCJFormState& collection);
  ~TSelFHFormState() override;

  static constexpr int kSKDDHMaxLength = 16;

  TLabelState Label1{this, "Label1"};  // 目前进行批量自动发货店铺用户：
  TLabelState CurUserLab{this, "CurUserLab"};
  TDBGridState DBGridEh1{this, "DBGridEh1"};
  TRadioButtonState RB1{this, "RB1", "Mode"};  // 在线下单
  TRadioButtonState RB2{this, "RB2", "Mode"};  // 自已联系的物流
  TRadioButtonState RB3{this, "RB3", "Mode"};  // 无需物流
  TLabelState Label2{this, "Label2"};          // 发货尝试次数
  TEditState CSEdit{this, "CSEdit"};           // 1 to 10
  TCheckBoxState WaitBox{this, "WaitBox"};     // 发货延时
  TEditState WaitIntEdit{this, "WaitIntEdit"};  // 2 to 10
  TLabelState Label3{this, "Label3"};          // 秒
  TButtonState PLFHBtn{this, "PLFHBtn"};
  TButtonState CkyBtn{this, "CkyBtn"};
  TButtonState CknBtn{this, "CknBtn"};
  TButtonState OutBtn{this, "OutBtn"};
  TButtonState CloseBtn{this, "CloseBtn"};
  TButtonState ScanSelBtn{this, "ScanSelBtn"};
  TEditState SKDDHEdit{this, "SKDDHEdit"};
  TMemoState LogMemo{this, "LogMemo"};
  // The grid's menu: CopyItem2, N2 (囤货状态批量设置) holding N3, N4, N5, N1, N6.
  std::vector<TMenuItemState> PopupMenu1;
  // Hints of controls, by name.
  std::vector<std::pair<std::string, std::string>> Hints;

  TKelpTable SELFHMQ;
  TDataSource DSSELFH;
  TGridLayoutStorage PropStorageEh1{"", kSelFHLayoutSection};
  // The loaded flag of FHTempWeb and the run's stop flag.
  TPageWait PageWait;

  // The hidden browser of the consign pages; the window sets it before
  // FormCreate and clears it as it goes. Its new windows are refused.
  void SetBrowser(TWebBrowser* browser);
  TWebBrowser* FHTempWeb() const { return browser_; }
  TDataModule1& DataModule() const { return dm_; }

  // Shows or hides FHTempWeb over the window (the header's double click).
  std::function<void(bool shown)> OnShowBrowser;
  // Moves the focus to a control (ScanSelBtn focuses SKDDHEdit).
  std::function<void(const std::string& control)> OnFocus;

  void FormCreate();
  void FormShow() override;
  void FormClose() override;
  // A close request: a running shipment is stopped first; true when the
  // window may close now.
  bool CloseQuery();

  void PLFHBtnClick();
  bool Running() const { return running_; }
  bool FHCheck() const { return fhCheck_; }
  bool BrowserShown() const { return browserShown_; }

  // Selects the mode's logistics tab on the consign page when it is not
  // selected yet; the pattern that shows the mode's confirm button.
  std::string ClickWLPage(const std::string& page, int mode);
  // Fills and confirms the consign page; true when it acted on the page.
  bool FillFH(const std::string& orderId, const std::string& courier, const std::string& number, int mode);
  void SetALLSel(bool value);
  // Enter in SKDDHEdit.
  void SKDDHEditEnter();

  void N3Click();
  void N4Click();
  void N5Click();
  void CopyItem2Click();
  void N1Click();
  void N6Click();
  void OutBtnClick();
  void HeaderDblClick();

  // The shipping mode the radio buttons choose (0 when none is chosen).
  int Mode() const;
  // CSEdit and WaitIntEdit as numbers within their bounds.
  int Attempts() const;
  int WaitSeconds() const;

 private:
  enum class TIdResult { Shipped, NotShipped, Stopped };
  struct TRow {
    std::string orderIds, name, buyer, courier, number, source, mobile;
  };

  std::string SettingsFile() const;
  void BuildGrid();
  void BuildMenu();
  void OpenList();
  void Log(const std::string& line);
  void AppendToLastLog(const std::string& text);
  // "QMVRRALLWEBS" + address + "QMVRRALLWEBE" + source, tidied; source
  // receives the page source it was made of.
  std::string ReadPage(std::string* source = nullptr);
  TWebBrowser& Browser() const;
  void RunShipping(int mode);
  // One ticked order; false when the run must end.
  bool ShipRow(const TRow& row, int mode, int& total, int& shipped);
  TIdResult ShipOrderId(const std::string& id, const TRow& row, int mode, int& shipped);
  // The attempts on an opened consign page.
  TIdResult TryConsign(const std::string& id, const TRow& row, int mode, const std::string& confirmPattern,
                       int& shipped);
  bool ShippedCheckFails(const std::string& id, const TRow& row);
  void SendShippingSMS();
  void StopRun();

  TDataModule1& dm_;
  const TWebCJFormState& collection_;
  TWebBrowser* browser_ = nullptr;
  bool fhCheck_ = false;
  bool browserShown_ = false;
  bool running_ = false;
};

}  // namespace quillo
