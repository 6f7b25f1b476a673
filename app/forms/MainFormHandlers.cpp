/*
 * Binds the main window's controls to member handlers through the kClicks table, and unbinds them
 * in the destructor because the form state may outlive this object. FormCreate must run first: it
 * sets ExePath, which SettingsFile and the log path are built from, and it loads the settings that
 * decide which edits are enabled. FormShow then fills the lists from the database and picks the
 * start-up mode. The handlers share TProgramState with the data module. CurBH names the shown
 * order and chooses between append and modify, PlusMode hides printing, and IsDelDD with DelDDPwd
 * guards order deletion. Every handler that reaches the database goes through DataModule(), which
 * throws until dm_ is set.
 */
#include "app/forms/MainFormHandlers.h"

#include <cfenv>
#include <filesystem>
#include <stdexcept>

#include "app/forms/MainFormSettings.h"
#include "core/datamodule/DataM.h"
#include "core/datamodule/ProgramFolderCheck.h"
#include "core/schema/DatabasePassword.h"
#include "core/text/LogFiles.h"
#include "core/datamodule/PrintRoad.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SearOpen.h"
#include "core/text/TextScrambling.h"
#include "core/windows/base_kdgs.h"
#include "core/text/qmvfun.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/files/IniFiles.h"
#include "platform/ports/Printers.h"
#include "platform/text/TextBlanks.h"
#include "platform/text/ScopeExit.h"
#include "platform/ports/Timer.h"

namespace quillo {
namespace {

// Interval for the timer that runs NewUpTimerTimer. The timer stays disabled until FormShow finds
// NewUPBox checked.
constexpr int kNewUpInterval = 6000;
constexpr const char* kDefaultSender = "默认寄件人地址";

// Text made only of blanks counts as empty.
bool BlankText(const std::string& text) { return TrimBlanks(text).empty(); }

// Whether the program's database holds the table; a database that cannot
// be opened holds none (the lists it fills stay empty, as for missing tables).
bool TableThere(TDataModule1& dm, const std::string& table) {
  // Any std::exception from the lookup is treated as a missing table, so callers fall back to
  // their defaults.
  try {
    return dm.IsTableExists(table);
  } catch (const std::exception&) {
    return false;
  }
}

// The pieces of text each ended by "#"; text after the last "#" is dropped.
std::vector<std::string> LoadAList(const std::string& text) { return SplitText(text, "#"); }

// The controls whose clicks (or list changes) run a handler.
struct Click {
  const char* control;
  void (TMainFormHandlers::*handler)();
};
// A control appears at most once, but several controls can share a handler, as PostDBtn and
// PostDBtn2 do.
const Click kClicks[] = {
    {"NewBtn", &TMainFormHandlers::NewBtnClick},         {"PostDBtn", &TMainFormHandlers::PostDBtnClick},
    {"PostDBtn2", &TMainFormHandlers::PostDBtnClick},    {"DelDBtn", &TMainFormHandlers::DelDBtnClick},
    {"SearDBtn", &TMainFormHandlers::SearDBtnClick},     {"SearDBtn1", &TMainFormHandlers::SearDBtnClick},
    {"PrintBtn", &TMainFormHandlers::PrintBtnClick},     {"PrintButton", &TMainFormHandlers::PrintButtonClick},
    {"CustomBtn", &TMainFormHandlers::CustomBtnClick},   {"ExitBtn", &TMainFormHandlers::ExitBtnClick},
    {"PostNameBox", &TMainFormHandlers::PostNameBoxChange}, {"AddBtn", &TMainFormHandlers::AddBtnClick},
    {"SaveBtn", &TMainFormHandlers::SaveBtnClick},       {"DelBtn", &TMainFormHandlers::DelBtnClick},
    {"SetBtn", &TMainFormHandlers::SetBtnClick},         {"SetupBtn", &TMainFormHandlers::SetupBtnClick},
    {"FKBoxLab", &TMainFormHandlers::FKBoxLabClick},     {"SaveWZBtn", &TMainFormHandlers::SaveWZBtnClick},
    {"RestoreWZBtn", &TMainFormHandlers::RestoreWZBtnClick}, {"SetKDGSLab", &TMainFormHandlers::SetKDGSLabClick},
    {"SetKDGSBtn", &TMainFormHandlers::SetKDGSBtnClick},
    {"EditMBBtn", &TMainFormHandlers::EditMBBtnClick},   {"SetDefMBBtn", &TMainFormHandlers::SetDefMBBtnClick},
    {"AddMBBtn", &TMainFormHandlers::AddMBBtnClick},
    {"PackBtn", &TMainFormHandlers::PackBtnClick},       {"EmptyBtn", &TMainFormHandlers::EmptyBtnClick},
    {"ModBtn", &TMainFormHandlers::ModBtnClick},         {"RecBtn", &TMainFormHandlers::RecBtnClick},
    {"JKToolBtn", &TMainFormHandlers::JKToolBtnClick},   {"UpdateBtn", &TMainFormHandlers::UpdateBtnClick},
    {"UserBtn", &TMainFormHandlers::UserBtnClick},       {"SetBitBtn", &TMainFormHandlers::SetBitBtnClick},
    {"LoginBtn", &TMainFormHandlers::LoginBtnClick},     {"AutoBitBtn", &TMainFormHandlers::AutoBitBtnClick},
    {"IEBtn", &TMainFormHandlers::IEBtnClick},           {"SPJCBtn", &TMainFormHandlers::SPJCBtnClick},
    {"SETPWDBtn", &TMainFormHandlers::SETPWDBtnClick},   {"SendSMSBtn", &TMainFormHandlers::SendSMSBtnClick},
    {"QuerySMSBtn", &TMainFormHandlers::QuerySMSBtnClick}, {"CPWDSMSBtn", &TMainFormHandlers::CPWDSMSBtnClick},
    {"ViewSMSVarBtn", &TMainFormHandlers::ViewSMSVarBtnClick}, {"Label65", &TMainFormHandlers::Label65Click},
    {"F_SMSViewLab", &TMainFormHandlers::F_SMSViewLabClick}, {"SMS_ABtn", &TMainFormHandlers::SMS_ABtnClick},
};

}  // namespace

// Filters key presses one at a time. It allows backspace, digits, '+', '-' and '.', but does not
// check where a sign or point falls: "1.5" passes and so does "1..-".
bool JSEditKeyPasses(char32_t key) {
  return key == '\b' || key == '+' || key == '-' || key == '.' || (key >= '0' && key <= '9');
}

TMainFormHandlers::TMainFormHandlers(TProgramState& program, TMainFormState& form)
    : program_(program), form_(form), newUpTimer_(CreateTimer()) {
  // These callbacks capture this, so BrowserIntegration must not be called once this object is
  // gone.
  BrowserIntegration = {[this](bool force) { return CreateLinkFile(force); },
                        [this](bool force) { return AddToIEBar(force); },
                        [this](bool force) { return AddToIEMenu(force); },
                        [this](bool force) { WriteQuilloIEVer(force); }};
  newUpTimer_->SetInterval(kNewUpInterval);
  newUpTimer_->SetEnabled(false);
  newUpTimer_->OnTimer = [this] { NewUpTimerTimer(); };

  // Each binding copies its member pointer into the lambda. Binding the same control again
  // replaces its earlier handler.
  for (const Click& c : kClicks) form_.SetOnClick(c.control, [this, h = c.handler] { (this->*h)(); });
  WireSMSMenu();
  program_.ChangeToWebCJForm = [this] { ProChangeToWebCJForm(); };
}

TMainFormHandlers::~TMainFormHandlers() {
  // The state may outlive the window: its clicks no longer reach these handlers.
  for (const Click& c : kClicks) form_.SetOnClick(c.control, {});
  // This callback also captured this, so it is cleared along with the clicks.
  program_.ChangeToWebCJForm = nullptr;
}

TDataModule1& TMainFormHandlers::DataModule() const {
  // ShowPlusOrder tests dm_ itself so that it returns quietly; every other path throws here until
  // the data module is attached.
  if (!dm_) throw std::logic_error("the main window has no data module yet");
  return *dm_;
}

// Plain concatenation, so ExePath has to end with a path separator, as the "Log/" path below also
// assumes.
std::string TMainFormHandlers::SettingsFile() const { return program_.ExePath + kSettingsFile; }

// ---- start-up and shutdown ----

void TMainFormHandlers::FormCreate(std::string exePath, std::string runParam) {
  program_.ExePath = std::move(exePath);
  program_.RunParam = std::move(runParam);
  program_.LogPath = program_.ExePath + "Log/";
  // A read-only program folder has no "Log": the program runs on without
  // its capture log, and the start-up check says why.
  std::error_code noLog;
  // The error_code overload reports failure instead of throwing, and a folder that already exists
  // is not an error.
  std::filesystem::create_directories(program_.LogPath, noLog);
  program_.LogWritable = !noLog;
  // The check's messages are only stored here; FormShow shows them once the window is visible.
  const TProgramFolderCheck check = CheckProgramFolder(program_.ExePath, FixedDatabasePassword());
  program_.DatabaseRefusal = check.DatabaseRefusal;
  program_.StartMessages = check.Messages;

  // [SYS] MIDAS names an outside data-access library the program does not
  // use here: the key is read and nothing is copied or registered.
  const TIniFile ini(SettingsFile());
  (void)ini.ReadInteger("SYS", "MIDAS", 1);
  // An empty FKType keeps the designed list; "A#B#" gives the two items A and B.
  if (const std::string kinds = ini.ReadString("WK2", "FKType", ""); !kinds.empty())
    form_.FKBox.SetItems(LoadAList(kinds));

  program_.PrintType.clear();
  program_.CurKDGS.clear();
  program_.InputKDDHOK = false;
  form_.SetCaption(std::string(kMainFormCaption) + kVersionText);

  // An empty first item: the default printer.
  std::vector<std::string> printers = Printers().PrinterNames();
  // Index 0 is the default printer, so the printer at position i of the system list sits at i+1.
  printers.insert(printers.begin(), "");
  form_.PrintABox.SetItems(printers);
  // A gets a copy and B receives the moved vector, so the copy must come first.
  form_.PrintBBox.SetItems(std::move(printers));

  // Settings load before SetEnableMainForm, because that call reads the option boxes the settings
  // set.
  LoadIinSet();
  SetEnableMainForm();

  // The start-up rebuild passes false, unlike IEBtnClick. The bar and menu steps run even when the
  // link-file step returns false.
  if (form_.IESCB3.Checked()) {
    const TBrowserIntegration& ie = BrowserIntegration;
    if (ie.CreateLinkFile) ie.CreateLinkFile(false);
    if (form_.IESCB1.Checked() && ie.AddToIEBar) ie.AddToIEBar(false);
    if (form_.IESCB2.Checked() && ie.AddToIEMenu) ie.AddToIEMenu(false);
  }
  // With no items the index is -1, which makes LoginBtnClick show the browser without navigating.
  form_.WebBox.SetItemIndex(form_.WebBox.Items().empty() ? -1 : 0);
  // Floating-point faults give infinities and NaNs, never a trap.
  std::feclearexcept(FE_ALL_EXCEPT);
}

void TMainFormHandlers::FormShow() {
  TDataModule1& dm = DataModule();
  for (const std::string& message : program_.StartMessages) ShowMsg(message);
  RefillCouriers();

  // A run parameter or the IECCB2 option starts by capturing the clipboard instead of opening a
  // blank order.
  if (!program_.RunParam.empty() || form_.IECCB2.Checked()) {
    CollectClipboard();
  } else {
    dm.InitMainForm();
  }

  RefillTemplateLists(false);

  std::vector<std::string> senders;
  dm.GetBDFieldListA("mastpost", "", "postname", "", "", "bz", "Y", senders, program_.DefPostName);
  form_.PostNameBox.SetItems(std::move(senders));
  if (!program_.DefPostName.empty()) {
    // IndexOf gives -1 for a name not in the list, which leaves nothing selected.
    form_.PostNameBox.SetItemIndex(form_.PostNameBox.IndexOf(program_.DefPostName));
    dm.CZPostInfo(program_.DefPostName, "SHOW");
  } else {
    dm.ClearPostInfo();
  }

  std::vector<std::string> accounts;
  dm.GetUserList(accounts, 0);
  form_.AutoWebBox.SetItems(std::move(accounts));
  if (!form_.AutoWebBox.Items().empty()) form_.AutoWebBox.SetItemIndex(0);

  program_.PlusMode = GetPLUS();
  // A missing machine table or an empty DataVer falls back to kDefaultDataVer, so the caption
  // always ends in "-P" followed by a version.
  program_.DataVer = TableThere(dm, "machine") ? dm.ResultDBFieldStr({}, "machine", "", "", "DataVer", "") : "";
  if (program_.DataVer.empty()) program_.DataVer = kDefaultDataVer;
  form_.VerLab.SetCaption(std::string("目前软件版本代号：") + kProgramVersion + "-P" + program_.DataVer);
  if (form_.NewUPBox.Checked()) newUpTimer_->SetEnabled(true);
  // Plus mode 1 hides the printing controls; printing in that mode goes through the external
  // client.
  if (program_.PlusMode == 1) {
    for (TControlState* c : std::initializer_list<TControlState*>{&form_.Label16, &form_.RepBox, &form_.PrintBtn,
                                                                  &form_.PrintButton, &form_.PrintMenuButton})
      c->SetVisible(false);
  }
}

int TMainFormHandlers::GetPLUS() {
  TDataModule1& dm = DataModule();
  // Returns 1 only when three things hold: the plus table exists, its decrypted name contains
  // "VNPLUS", and VNClient.exe sits in a folder of that name under ExePath. Otherwise it returns
  // 0.
  if (!TableThere(dm, "plus")) return 0;
  const std::string name = DecryptText(dm.ResultDBFieldStr({}, "plus", "", "ID", "PlusName", ""), kPlugInClientKey);
  if (name.find("VNPLUS") == std::string::npos) return 0;
  return std::filesystem::exists(program_.ExePath + name + "/VNClient.exe") ? 1 : 0;
}

void TMainFormHandlers::ExitBtnClick() {
  if (program_.CloseMainForm) program_.CloseMainForm();
}

void TMainFormHandlers::WMAppRequest(int32_t wParam, int32_t lParam) {
  // 1 captures the clipboard and 2 shows the order numbered lParam. Any other request captures
  // only when IECCB2 is checked.
  switch (wParam) {
    case 1: CollectClipboard(); break;
    case 2: ShowPlusOrder(lParam); break;
    default:
      if (form_.IECCB2.Checked()) CollectClipboard();
      break;
  }
}

void TMainFormHandlers::ShowPlusOrder(int32_t bh) {
  if (program_.PlusMode != 1 || !dm_) return;
  // An order that is not stored changes nothing: CurBH keeps naming the
  // order the window shows, so no later save or line edit goes astray.
  const int32_t shown = program_.CurBH;
  program_.CurBH = bh;
  TOrderOutcome outcome = TOrderOutcome::None;
  // The restore also runs when CZFHInfo throws. For example, with order 5 shown and bh 9 not
  // stored, CurBH goes back to 5.
  ScopeExit restore([&] {
    if (outcome != TOrderOutcome::Shown) program_.CurBH = shown;
  });
  outcome = dm_->CZFHInfo("SHOW");
}

void TMainFormHandlers::CollectClipboard() {
  TDataModule1& dm = DataModule();
  // The clipboard text goes to the capture log only when FormCreate could create the Log folder.
  if (program_.LogWritable) WriteLogFile(program_.LogPath, "ClipCapture", Clipboard().AsText());
  dm.GetHtml(false, "", true, "");
}

// ---- settings ----

void TMainFormHandlers::LoadIinSet() { quillo::LoadIinSet(form_, program_, SettingsFile()); }

void TMainFormHandlers::SetupBtnClick() {
  // A write that fails is told in words the seller can act on, and no success.
  try {
    // Only EIniFileException is turned into a message; any other exception propagates.
    WriteMainFormSettings(form_, SettingsFile());
  } catch (const EIniFileException& e) {
    ShowMsg(SettingsNotSavedMessage(e, kSettingsFile));
    return;
  }
  SetEnableMainForm();
  ShowMsg("系统设置成功");
}

void TMainFormHandlers::FKBoxLabClick() {
  if (!AskOK("是否将“" + form_.FKBox.Text() + "”设置为默认付款方式?")) return;
  TIniFile ini(SettingsFile());
  ini.SetOwnerOnly(true);
  // Stores the list index, which is -1 when nothing is chosen.
  ini.WriteInteger("WK2", "FKBox", form_.FKBox.ItemIndex());
}

void TMainFormHandlers::SaveWZBtnClick() {
  SaveReportOffsets(SettingsFile());
  ShowMsg("保存打印整体偏移设置成功");
}

void TMainFormHandlers::RestoreWZBtnClick() {
  if (!AskOK("是否进行恢复打印偏移设置")) return;
  RestoreReportOffsets(SettingsFile());
  ShowMsg("恢复打印整体偏移设置成功");
}

// ---- the order form ----

void TMainFormHandlers::SetEnableMainForm() {
  TMainFormState& f = form_;
  const std::pair<TControlState*, const TCheckBoxState*> pairs[] = {
      {&f.CMarkEdit, &f.PNCB1},  {&f.CGGMemo, &f.PNCB2}, {&f.SPNameMemo, &f.PNCB4}, {&f.CustMemo, &f.PNCB5},
      {&f.BJFEdit, &f.PNCB6},    {&f.JSEdit, &f.PNCB7},  {&f.WeightEdit, &f.PNCB8}, {&f.TJEdit, &f.PNCB9},
      {&f.YFEdit, &f.PNCB10},    {&f.DWEdit, &f.PNCB11}, {&f.MDDEdit, &f.PNCB12},   {&f.CodeEdit, &f.PNCB13},
  };
  // Each edit is enabled exactly when its paired option box is checked.
  for (const auto& [control, option] : pairs) control->SetEnabled(option->Checked());
}

void TMainFormHandlers::NewBtnClick() {
  TDataModule1& dm = DataModule();
  dm.InitMainForm();
  // The lines are emptied and the footers recalculated. Setting CurBH to 0 makes the next save an
  // append.
  dm.FHDataSet.EmptyDataSet();
  form_.DBGridEh1.RecalcFooters();
  program_.CurBH = 0;
  dm.GetHtml(false, "", true, "");
}

void TMainFormHandlers::PostDBtnClick() {
  if (BlankText(form_.NameEdit.Text())) {
    ShowMsg("姓名不能为空");
    return;
  }
  // A CurBH below 1 means no stored order is shown, so the save appends; otherwise it modifies
  // that order.
  const TOrderOutcome outcome = DataModule().CZFHInfo(program_.CurBH < 1 ? "APPE" : "MODI");
  // The duplicate prompt may have said not to store it, or to show the stored order.
  if (OrderStored(outcome)) ShowMsg("保存成功");
}

void TMainFormHandlers::DelDBtnClick() {
  if (program_.CurBH <= 0) return;
  // The password is compared with DelDDPwd, which the users window sets when it is left with its
  // close button.
  if (program_.IsDelDD) {
    std::string password;
    if (!InputText("删除确认", "请输入删除密码:", true, password)) return;
    if (password != program_.DelDDPwd) {
      ShowMsg("密码不正确,不能删除订单");
      return;
    }
  } else if (!AskOK("是否删除该收件人信息?")) {
    return;
  }
  TDataModule1& dm = DataModule();
  // The form is reset only when the order was actually deleted.
  if (dm.CZFHInfo("DEL") != TOrderOutcome::Deleted) return;
  dm.InitMainForm();
  ShowMsg("删除成功");
}

void TMainFormHandlers::SearDBtnClick() {
  if (program_.PlusMode == 1) {
    RunFile(program_.ExePath + kPlugInClient);
    return;
  }
  TDataModule1& dm = DataModule();
  const int32_t picked = ShowOrderList(dm);
  // A result of 0 or less means nothing was picked, and the shown order stays.
  if (picked <= 0) return;
  program_.CurBH = picked;
  dm.CZFHInfo("SHOW");
}

void TMainFormHandlers::ProChangeToDataForm() {
  TDataModule1& dm = DataModule();
  // Ends the browser window's modal loop if it is open.
  if (TWebCJFormState* browser = dm.Windows().WebCJForm) browser->SetModalResult(mrCancel);
  ShowOrderList(dm);  // the pick is not loaded here
}

void TMainFormHandlers::ProChangeToWebCJForm() {
  TDataModule1& dm = DataModule();
  if (TSearFormState* list = dm.Windows().SearForm) list->SetModalResult(mrCancel);
  // Goes through the form's binding, so this runs whatever handler LoginBtn currently has.
  if (form_.HasOnClick("LoginBtn")) form_.Click("LoginBtn");
}

void TMainFormHandlers::PrintBtnClick() {
  TDataModule1& dm = DataModule();
  if (form_.PCCB1.Checked() && (form_.NameEdit.Text().empty() || form_.AddressEdit.Text().empty())) {
    ShowMsg("不存在收件人姓名或地址,请检查收件人信息是否完整,您也可以从系统设置中将检测项去掉");
    return;
  }
  // The prompt appears only when PCCB5 is on and the current order's YDY flag reads true; a
  // missing row reads false.
  if (form_.PCCB5.Checked() &&
      dm.ResultDBFieldBool({}, "fhm", "BH=" + std::to_string(program_.CurBH), "", "YDY", false) &&
      !AskOK("该订单已经打印,是否继续打印?"))
    return;
  program_.RepVarType = "A";
  program_.PrintType = "D";
  TPrintRoad* road = dm.PrintRoad();
  // A failed load is reported but does not stop the second print below.
  if (!road || !road->LoadMyReport(form_.RepBox.Text(), "S")) ShowMsg(kLoadReportFailed);
  if (!form_.DoublePrintCB.Checked()) return;
  // The second print needs different printer names; two empty entries (both default) count as the
  // same printer.
  if (form_.PrintABox.Text() != form_.PrintBBox.Text()) {
    PrintButtonClick();
  } else {
    ShowMsg("您设置了同时打印快递单及发货单,这需要先指定不同的打印机,请在系统设置中重新设置");
  }
}

void TMainFormHandlers::PrintButtonClick() {
  TDataModule1& dm = DataModule();
  program_.RepVarType = "B";
  // PrintRoad reads RepVarType and PrintType, so both are set before the call.
  program_.PrintType = "DF";
  if (TPrintRoad* road = dm.PrintRoad()) road->PrintBB("FHD");
}

void TMainFormHandlers::PrintMenuButtonClick() {
  TDataModule1& dm = DataModule();
  program_.RepVarType = "B";
  program_.PrintType = "DF";
  if (TPrintRoad* road = dm.PrintRoad()) road->showmenu("FHD");
}

void TMainFormHandlers::CustomBtnClick() {
  const TMainFormState& f = form_;
  // Fields are joined by single spaces, so an empty field leaves two spaces in a row.
  Clipboard().SetAsText(f.AddressEdit.Text() + " " + f.NameEdit.Text() + " " + f.MobileEdit.Text() + " " +
                        f.PhoneEdit.Text() + " " + f.SPNameMemo.Text() + " " + f.CustMemo.Text());
}

void TMainFormHandlers::Panel1DblClick() {
  std::string mark;
  // Looks up the mark for a fixed sample address and shows whatever is returned.
  DataModule().ZTO_GetMdd("浙江省 杭州市 西湖区 文三路", mark);
  ShowMsg(mark);
}

void TMainFormHandlers::SetKDGSLabClick() {
  ShowBaseKdgsForm(DataModule());
  RefillCouriers();
}

void TMainFormHandlers::RefillCouriers() {
  std::vector<std::string> couriers;
  DataModule().GetBDFieldList("kdgs", "ID", "KDGSName", "", "", couriers);
  // The editable list keeps the order's courier text.
  const std::string shown = form_.KDDCBox.Text();
  form_.KDDCBox.SetItems(std::move(couriers));
  form_.KDDCBox.SetText(shown);
}

// ---- the sender page ----

void TMainFormHandlers::PostNameBoxChange() { DataModule().CZPostInfo(form_.PostNameBox.Text(), "SHOW"); }

void TMainFormHandlers::AddBtnClick() {
  std::string label;
  if (!InputText("输入寄件人标识", "如：寄件人地址二", false, label)) return;
  // TrimBlanks is copied into a std::string before being assigned back into label.
  label = std::string(TrimBlanks(label));
  if (label.empty()) return;
  // The duplicate check compares exact text against the list.
  if (form_.PostNameBox.IndexOf(label) >= 0) {
    ShowMsg("已经存在该寄件人标识,请重新输入");
    return;
  }
  TDataModule1& dm = DataModule();
  dm.AddPostInfo(label);
  form_.PostNameBox.AddItem(label);
  // Selects the item just appended, then clears the sender fields for the new entry.
  form_.PostNameBox.SetItemIndex(int(form_.PostNameBox.Items().size()) - 1);
  dm.ClearPostInfo();
}

void TMainFormHandlers::SaveBtnClick() {
  const std::string label = form_.PostNameBox.Text();
  if (label.empty()) return;
  // Only a row that is there took the controls.
  if (DataModule().CZPostInfo(label, "POST")) ShowMsg("寄件人信息保存成功");
}

void TMainFormHandlers::DelBtnClick() {
  const std::string label = form_.PostNameBox.Text();
  if (label.empty()) return;
  // A non-empty DefPostLab caption marks the shown sender as the default, as SetBtnClick sets it.
  if (!form_.DefPostLab.Caption().empty()) {
    ShowMsg("当前为默认寄件人信息,不能删除");
    return;
  }
  DataModule().CZPostInfo(label, "DEL");
  // The selected item is removed whatever CZPostInfo returned.
  form_.PostNameBox.DeleteItem(form_.PostNameBox.ItemIndex());
  ShowMsg("寄件人信息删除成功");
}

void TMainFormHandlers::SetBtnClick() {
  if (!form_.DefPostLab.Caption().empty()) {
    ShowMsg("该信息为默认寄件人");
    return;
  }
  const std::string label = form_.PostNameBox.Text();
  if (!AskOK("是否将" + label + "设置为默认寄件人?", "提示")) return;
  DataModule().SetDefaultPost(label);
  // The in-memory default follows the database one, so later code sees the new sender without a
  // reload.
  program_.DefPostName = label;
  form_.DefPostLab.SetCaption(kDefaultSender);
  ShowMsg(label + "已设置为默认寄件人");
}

}  // namespace quillo
