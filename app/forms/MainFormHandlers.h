#pragma once
// The main window's handlers without a widget toolkit: start-up, the order
// form's buttons, the sender page, printing and the settings page, named as
// the window's handlers. They work on the one main-window state, the
// program-wide state and the data module; the Qt window (app/ui/main.h)
// forwards its clicks here, tests call them or click the state.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quillo {

class TDataModule1;
class TMainFormState;
class TTimer;
struct TProgramState;

inline constexpr const char* kMainFormCaption = "沃岚网店管理系统";
inline constexpr const char* kVersionText = "(Ver7.68)";
inline constexpr const char* kProgramVersion = "7.687";
inline constexpr const char* kDefaultDataVer = "3.77";
inline constexpr const char* kPlugInClient = "VNPLUS/VNClient.exe";

// The browser integration's three set-up steps (each given "forced"); an
// empty one is not run. The browser-integration code installs them.
struct TBrowserIntegration {
  std::function<bool(bool)> CreateLinkFile;
  std::function<bool(bool)> AddToIEBar;
  std::function<bool(bool)> AddToIEMenu;
  std::function<void(bool)> WriteQuilloIEVer;
};

// The collection browser window as the main window's login buttons use it;
// the program installs it (app/ui/WebCJ.h), tests a recording one.
struct TCollectionBrowser {
  // Opens the window (modeless, one instance) or brings it up, with WebB1
  // in front and active.
  std::function<void()> Show;
  std::function<void(const std::string& url)> NavigateWebB1;
  // Mode 1 the marketplace's login, 2 the distributor platform's.
  std::function<void(int mode, const std::string& user, const std::string& password)> AutoLogin;
};

// Whether a typed character reaches the seven numeric edits: digits, "+",
// "-", "." and backspace; every other character (Ctrl+X/C/V included) is dropped.
bool JSEditKeyPasses(char32_t key);

class TMainFormHandlers {
 public:
  TMainFormHandlers(TProgramState& program, TMainFormState& form);
  ~TMainFormHandlers();
  TMainFormHandlers(const TMainFormHandlers&) = delete;
  TMainFormHandlers& operator=(const TMainFormHandlers&) = delete;

  // The data module comes after the window; the handlers that reach tables
  // need it.
  void SetDataModule(TDataModule1* dm) { dm_ = dm; }
  TBrowserIntegration BrowserIntegration;
  TCollectionBrowser CollectionBrowser;

  // ---- start-up and shutdown ----
  // Everything of the window's creation that is not a widget: the program
  // folder, the Log folder, the payment kinds, the printers, the settings.
  void FormCreate(std::string exePath, std::string runParam);
  // The first show: lists, the start-up collection or an empty form, the
  // sender page, plug-in mode, the data version.
  void FormShow();
  int GetPLUS();
  TTimer& NewUpTimer() { return *newUpTimer_; }
  void ExitBtnClick();
  // The clipboard's page capture to Log/ClipCapture, then the collection engine.
  void CollectClipboard();
  // A request of a later start or of the plug-in client (the window comes
  // to the front first): wParam 1 collects the clipboard's page capture; 2
  // shows the stored order lParam in plug-in mode; any other collects when
  // IECCB2 is checked.
  void WMAppRequest(int32_t wParam, int32_t lParam);
  // The stored order bh on the form, in plug-in mode only; an order that is
  // not stored leaves CurBH and the form as they were.
  void ShowPlusOrder(int32_t bh);

  // ---- settings ----
  void LoadIinSet();
  void SetupBtnClick();
  void FKBoxLabClick();
  void SaveWZBtnClick();
  void RestoreWZBtnClick();

  // ---- the order form ----
  void SetEnableMainForm();
  void NewBtnClick();
  void PostDBtnClick();
  void DelDBtnClick();
  void SearDBtnClick();
  void ProChangeToDataForm();
  void ProChangeToWebCJForm();
  void PrintBtnClick();
  void PrintButtonClick();
  // Fills PrintMenu; the window pops it up at the arrow button.
  void PrintMenuButtonClick();
  void CustomBtnClick();
  void Panel1DblClick();
  // The courier table, then KDDCBox refilled (the label and the button of the templates page).
  void SetKDGSLabClick();
  void SetKDGSBtnClick() { SetKDGSLabClick(); }
  // The product short-name table, modally.
  void SPJCBtnClick();

  // ---- the update check (MainFormUpdate.cpp) ----
  void NewUpTimerTimer();
  void UpdateBtnClick();
  // Opens the download page of new versions; empty: the desktop's handler (RunFile).
  std::function<void(const std::string&)> OpenDownloadPage;

  // ---- users and marketplace accounts (MainFormUsers.cpp) ----
  void UserBtnClick();
  void SetBitBtnClick();

  // ---- database maintenance and outside tools (MainFormMaintenance.cpp) ----
  void PackBtnClick();
  void EmptyBtnClick();
  void ModBtnClick();
  void RecBtnClick();
  void JKToolBtnClick();

  // ---- templates (MainFormTemplates.cpp) ----
  // The template chosen in RepMBBox in the designer.
  void EditMBBtnClick();
  // The template list (waybills), then both template lists refilled.
  void SetDefMBBtnClick();
  // A template pack file imported; templates of the same name replaced.
  void AddMBBtnClick();
  // ---- the collection page and the browser rebuild (MainFormBrowserButtons.cpp) ----
  void LoginBtnClick();
  void AutoBitBtnClick();
  void IEBtnClick();

  // ---- the SMS page and the order page's SMS (MainFormSMSButtons.cpp) ----
  void SETPWDBtnClick();
  void SendSMSBtnClick();
  void QuerySMSBtnClick();
  void CPWDSMSBtnClick();
  void ViewSMSVarBtnClick();
  // N2Click-N7Click: the variable index 0-5 of SMSMBPop.
  void InsertSMSVariable(std::size_t index);
  void N12Click();
  void Label65Click();
  void F_SMSViewLabClick();
  void SMS_ABtnClick();
  static std::string GetSMSLen(std::string_view text);

  // ---- the browser integration's script file and registry entries (IEIntegration.cpp) ----
  // Installed into BrowserIntegration by the constructor. Without a
  // registry store installed, the registry steps fail (return false).
  int GetIEVersion();
  bool CreateLinkFile(bool force);
  bool AddToIEBar(bool force);
  bool AddToIEMenu(bool force);
  void WriteQuilloIEVer(bool force);
  // The program's executable (/proc/self/exe when empty).
  std::string ExecutableFile;

  // ---- the sender page ----
  void PostNameBoxChange();
  void AddBtnClick();
  void SaveBtnClick();
  void DelBtnClick();
  void SetBtnClick();

 private:
  TDataModule1& DataModule() const;
  std::string SettingsFile() const;
  void RefillCouriers();
  // RepBox with its default selected, RepMBBox the same items with the same
  // selection (sameIndexInBoth) or its first item.
  void RefillTemplateLists(bool sameIndexInBoth);
  void WireSMSMenu();

  TProgramState& program_;
  TMainFormState& form_;
  TDataModule1* dm_ = nullptr;
  std::unique_ptr<TTimer> newUpTimer_;
};

}  // namespace quillo
