/*
 * Holds the batch-shipping window's state around the run. The constructor sets captions, hints,
 * click handlers, the fhm grid and its popup menu. FormCreate restores the grid layout and the
 * shipping settings from the settings file, and FormClose stops any run before writing them back.
 * OpenList fills SELFHMQ with the shop user's orders that are not held back, and SEL then carries
 * the ticks that SetALLSel, the waybill scan and N4 change. The hidden browser is attached through
 * SetBrowser and reached through Browser.
 */
#include "integration/browser/SelFHForm.h"

#include <algorithm>

#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SelOption.h"
#include "core/state/WebCJFormState.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "core/windows/setgrid.h"
#include "integration/browser/ConsignCodes.h"
#include "dbengine/dataset/KelpWriteBatch.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/files/AtomicFileWrite.h"
#include "platform/ports/BrowserPort.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/ports/DialogPort.h"
#include "platform/ports/FileDialogPort.h"
#include "platform/files/IniFiles.h"
#include "platform/text/IntegerText.h"
#include "platform/ports/NoticePorts.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

// One grid column: the fhm field it shows, its title and its width.
struct TColumnSpec {
  const char* field;
  const char* title;
  int width;
};

constexpr TColumnSpec kColumns[] = {
    {"SEL", "选择", 40},         {"YDY", "已打印", 46},       {"YFH", "已发货", 46},
    {"SOrderID", "订单编号", 120}, {"SName", "姓名", 60},       {"SDW", "单位名称", 90},
    {"SKDD", "快递公司", 64},     {"SKDDH", "快递单号", 110},  {"SAddress", "详细地址", 240},
    {"SPhone", "电话", 90},       {"SMobile", "手机", 90},      {"SOrderMemo", "订单备注", 100},
    {"DASOURCE", "数据来源", 64}, {"WEBUSER", "网店用户名", 80}, {"SOrderDate", "订单时间", 80},
    {"YSMS", "已发短信", 56},
};

// Rows kept out of shipping ("囤货中") show in light blue.
constexpr TColor kHeldBackColor = RGBColor(128, 128, 255);

// Reads a whole number from the trimmed text, falls back when it is not one, then clamps: with 1,
// 10, 3, "abc" gives 3, "15" gives 10 and "0" gives 1.
int Bounded(const std::string& text, int low, int high, int fallback) {
  int value = fallback;
  if (!TryStrToInt(Trim(text), value)) value = fallback;
  return std::clamp(value, low, high);
}

}  // namespace

// The defaults set here (3 attempts, delay on, 2 seconds) are replaced by FormCreate with the
// stored settings.
TSelFHFormState::TSelFHFormState(TDataModule1& dm, const TWebCJFormState& collection)
    : TFormState("TSelFHForm"), dm_(dm), collection_(collection) {
  SetCaption("选择订单进行自动发货");
  Label1.SetCaption("目前进行批量自动发货店铺用户：");
  CurUserLab.SetCaption("无用户");
  RB1.SetCaption("在线下单");
  RB2.SetCaption("自已联系的物流");
  RB3.SetCaption("无需物流");
  Label2.SetCaption("发货尝试次数");
  CSEdit.SetText("3");
  WaitBox.SetCaption("发货延时");
  WaitBox.SetChecked(true);
  WaitIntEdit.SetText("2");
  Label3.SetCaption("秒");
  PLFHBtn.SetCaption(kStartShippingCaption);
  CkyBtn.SetCaption("全选");
  CknBtn.SetCaption("反选");
  OutBtn.SetCaption("导出发货日志");
  CloseBtn.SetCaption("退出");
  ScanSelBtn.SetCaption("扫描选择订单");
  Hints = {{"RB3", "无运单号时以无需物流方式发货(即不录入运单号)"},
           {"CSEdit", "执行发货时等待次数，默认为3次"},
           {"WaitIntEdit", "如果您使用的是IE6版本，可以取消发货延迟秒数"}};
  SetOnClick("PLFHBtn", [this] { PLFHBtnClick(); });
  SetOnClick("CkyBtn", [this] { SetALLSel(true); });
  SetOnClick("CknBtn", [this] { SetALLSel(false); });
  SetOnClick("OutBtn", [this] { OutBtnClick(); });
  // Close goes through CloseQuery first, so a running shipment is stopped before the modal result
  // is set.
  SetOnClick("CloseBtn", [this] {
    CloseQuery();
    SetModalResult(mrCancel);
  });
  SetOnClick("ScanSelBtn", [this] {
    if (OnFocus) OnFocus("SKDDHEdit");
  });
  // Writable because the SEL ticks and the STOPFH mark are posted straight into the table.
  SELFHMQ.SetReadOnly(false);
  // The shop user is compared whole: a nick ending in "*" is no prefix.
  SELFHMQ.SetFilterOptions(foNoPartialCompare);
  DSSELFH.SetDataSet(&SELFHMQ);
  BuildGrid();
  BuildMenu();
  PropStorageEh1.AddGrid(DBGridEh1);
}

TSelFHFormState::~TSelFHFormState() {
  SetBrowser(nullptr);
  DBGridEh1.SetDataSource(nullptr);
}

void TSelFHFormState::BuildGrid() {
  DBGridEh1.EditLayout([](TGridLayout& layout) {
    for (const TColumnSpec& s : kColumns) layout.AddColumn(s.field, s.title, s.width);
    layout.ColumnByField("YDY")->ReadOnly = true;
    layout.ColumnByField("YFH")->ReadOnly = true;
    TGridColumn& ids = *layout.ColumnByField("SOrderID");
    ids.Footer.ValueType = TFooterValueType::Count;
    layout.FooterRowCount = 1;
    layout.FooterColor = clYellow;
    // Keeps the first three columns, SEL, YDY and YFH, in view while scrolling.
    layout.FrozenCols = 3;
    layout.TitleButtons = true;
  });
  DBGridEh1.SetDataSource(&DSSELFH);
  DBGridEh1.SetLiveFooters(true);
  // Rows whose STOPFH is set get kHeldBackColor; nothing is coloured while the table is closed.
  DBGridEh1.OnGetCellParams = [this](const TGridColumn&, TCellParams& params) {
    if (SELFHMQ.Active() && SELFHMQ.FieldByName("STOPFH").AsBoolean()) params.Background = kHeldBackColor;
  };
}

void TSelFHFormState::BuildMenu() {
  const auto add = [this](const char* name, const char* caption, std::function<void()> click,
                          const char* shortCut = "", const char* parent = "") {
    // add appends one menu item with its click handler; shortCut and parent stay empty unless they
    // are given.
    PopupMenu1.emplace_back(name, caption);
    PopupMenu1.back().OnClick = std::move(click);
    PopupMenu1.back().ShortCut = shortCut;
    PopupMenu1.back().Parent = parent;
  };
  add("CopyItem2", "复制单元格内容", [this] { CopyItem2Click(); }, "Ctrl+C");
  add("N3", "设置为囤货中", [this] { N3Click(); }, "", "囤货状态批量设置");
  add("N4", "当前订单顺序勾选...", [this] { N4Click(); });
  add("N5", "打开淘宝页面发货", [this] { N5Click(); });
  add("N1", "表格样式显示设置", [this] { N1Click(); });
  add("N6", "刷新数据", [this] { N6Click(); });
}

void TSelFHFormState::SetBrowser(TWebBrowser* browser) {
  // The previous browser loses its handlers first, so it no longer reports to this state.
  if (browser_) {
    browser_->OnProgressChange = nullptr;
    browser_->OnNewWindow = nullptr;
  }
  browser_ = browser;
  if (!browser_) return;
  PageWait.Attach(*browser_);
  // Returning nullptr refuses every window the consign pages try to open.
  browser_->OnNewWindow = [](const std::string&) -> TWebBrowser* { return nullptr; };
}

TWebBrowser& TSelFHFormState::Browser() const {
  // Throws when SetBrowser has not set a browser or has cleared it.
  if (!browser_) throw EBrowserError("发货窗口没有浏览器");
  return *browser_;
}

std::string TSelFHFormState::SettingsFile() const { return dm_.Program().ExePath + kSettingsFile; }

void TSelFHFormState::FormCreate() {
  browserShown_ = false;
  PropStorageEh1.SetFileName(dm_.Program().ExePath + kSearLayoutFile);
  PropStorageEh1.Restore();
  const TIniFile ini(SettingsFile());
  int mode = ini.ReadInteger(kSelFHSection, "FHTYPE", 1);
  // A stored mode outside 0 to 2 falls back to 1, which is RB2.
  if (mode < 0 || mode > 2) mode = 1;
  (mode == 0 ? RB1 : mode == 1 ? RB2 : RB3).SetChecked(true);
  WaitBox.SetChecked(ini.ReadBool(kSelFHSection, "WAITBOX", true));
  // Stored values are clamped to the same bounds that WaitSeconds and Attempts use.
  WaitIntEdit.SetText(std::to_string(std::clamp(ini.ReadInteger(kSelFHSection, "WAITIME", 2), 2, 10)));
  CSEdit.SetText(std::to_string(std::clamp(ini.ReadInteger(kSelFHSection, "TRYCS", 3), 1, 10)));
  fhCheck_ = ini.ReadBool(kSelFHSection, "FHCHECK", false);
}

void TSelFHFormState::FormShow() {
  CurUserLab.SetCaption(collection_.SellerNick);
  OpenList();
}

void TSelFHFormState::OpenList() {
  // The shop user comes from the marketplace's page: quoted, so a nick
  // holding "'" stays one value.
  std::string filter = "(DASOURCE='淘宝' OR DASOURCE='淘宝分销') AND WEBUSER=" +
                       QuoteFilterText(collection_.SellerNick) + " AND NOT STOPFH";
  // Each ticked collection box narrows the list by one more condition; the NOT STOPFH above always
  // leaves held-back rows out, and this is how N3 hides them.
  if (collection_.FH_CB2.Checked()) filter += " AND YDY";
  if (collection_.FH_CB3.Checked()) filter += " AND SKDD<>''";
  if (collection_.FH_CB4.Checked()) filter += " AND SKDDH<>''";
  if (collection_.FH_CB5.Checked()) filter += " AND NOT YFH";
  dm_.OpenTable(SELFHMQ, dm_.DatabasePath(), "fhm", filter, "BH", true);
  SetALLSel(false);
  if (SELFHMQ.Active()) SELFHMQ.First();
}

void TSelFHFormState::FormClose() {
  StopRun();
  // The table closes even when writing the settings throws.
  ScopeExit close([this] { SELFHMQ.Close(); });
  // -1 when no radio button is checked; FHTYPE is then not written and the stored mode stays.
  const int mode = RB1.Checked() ? 0 : RB2.Checked() ? 1 : RB3.Checked() ? 2 : -1;
  std::vector<TIniEntry> entries;
  if (mode >= 0) entries.push_back({kSelFHSection, "FHTYPE", std::to_string(mode)});
  entries.push_back({kSelFHSection, "WAITBOX", WaitBox.Checked() ? "1" : "0"});
  entries.push_back({kSelFHSection, "WAITIME", std::to_string(WaitSeconds())});
  entries.push_back({kSelFHSection, "TRYCS", std::to_string(Attempts())});
  TIniFile ini(SettingsFile());
  ini.SetOwnerOnly(true);
  ini.WriteStrings(entries);
  PropStorageEh1.Save();
}

bool TSelFHFormState::CloseQuery() {
  if (!running_) return true;
  // Stop first; the run ends at its next wait and the window closes then.
  StopRun();
  return true;
}

void TSelFHFormState::StopRun() {
  if (running_) PageWait.Stop();
}

int TSelFHFormState::Mode() const { return RB2.Checked() ? 1 : RB3.Checked() ? 2 : 0; }
int TSelFHFormState::Attempts() const { return Bounded(CSEdit.Text(), 1, 10, 3); }
int TSelFHFormState::WaitSeconds() const { return Bounded(WaitIntEdit.Text(), 2, 10, 2); }

void TSelFHFormState::Log(const std::string& line) { LogMemo.Lines().Add(line); }

// With an empty memo the text becomes the first line instead.
void TSelFHFormState::AppendToLastLog(const std::string& text) {
  const int last = LogMemo.Lines().Count() - 1;
  if (last < 0) {
    Log(text);
    return;
  }
  LogMemo.Lines().Put(last, LogMemo.Lines()[last] + text);
}

void TSelFHFormState::SetALLSel(bool value) {
  if (!SELFHMQ.Active()) return;
  SELFHMQ.CheckBrowseMode();
  DBGridEh1.BeginUpdate();
  ScopeExit resume([this] { DBGridEh1.EndUpdate(); });
  TField& sel = SELFHMQ.FieldByName("SEL");
  const std::vector<TField*> fields{&sel};
  std::vector<int> rows;
  // Reads only SEL across every record and collects the rows that differ from value, so rows that
  // already match are not written.
  SELFHMQ.PeekRecords(1, SELFHMQ.RecordCount(), [&](int recNo) {
    if (sel.AsBoolean() != value) rows.push_back(recNo);
  }, &fields);
  // All edits go into one TKelpWriteBatch and are posted from the last collected row up, as in N3.
  TKelpWriteBatch oneAction(SELFHMQ);
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    SELFHMQ.SetRecNo(*row);
    SELFHMQ.Edit();
    sel.SetAsBoolean(value);
    SELFHMQ.Post();
  }
  if (!rows.empty()) SELFHMQ.First();
}

void TSelFHFormState::SKDDHEditEnter() {
  const std::string entry = Trim(SKDDHEdit.Text());
  // Clears the edit on every return, so the next scan starts empty.
  ScopeExit empty([this] { SKDDHEdit.SetText(""); });
  if (entry.empty()) {
    SetCaption("请扫描运单号");
    return;
  }
  // Locate takes the first row whose SKDDH equals the whole scanned text; a closed table counts as
  // not found.
  if (!SELFHMQ.Active() || !SELFHMQ.Locate("SKDDH", Variant(entry), {})) {
    PlaySound("NOWAV");
    SetCaption("未找到匹配的运单号，请重新扫描");
    return;
  }
  SELFHMQ.Edit();
  SELFHMQ.FieldByName("SEL").SetAsBoolean(true);
  SELFHMQ.Post();
  auto text = [this](const char* field) { return SELFHMQ.FieldByName(field).AsString(); };
  SetCaption("扫描运单信息：" + text("SKDD") + "," + text("SKDDH") + "   " + text("SName") + "   " + text("SDW"));
  PlaySound("OKWAV");
}

void TSelFHFormState::N3Click() {
  if (!AskOK("注意:设置为囤货中将在该列表中不显示该订单信息,是否继续?")) return;
  if (!SELFHMQ.Active()) return;
  SELFHMQ.CheckBrowseMode();
  TField& sel = SELFHMQ.FieldByName("SEL");
  TField& held = SELFHMQ.FieldByName("STOPFH");
  const std::vector<TField*> fields{&sel, &held};
  std::vector<int> rows;
  SELFHMQ.PeekRecords(1, SELFHMQ.RecordCount(), [&](int recNo) {
    if (sel.AsBoolean() && !held.AsBoolean()) rows.push_back(recNo);
  }, &fields);
  {
    TKelpWriteBatch oneAction(SELFHMQ);
    // From the last up: a row leaving the list moves none still to change.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      // Only rows that are ticked and not yet held are changed.
      SELFHMQ.SetRecNo(*row);
      SELFHMQ.Edit();
      held.SetAsBoolean(true);
      SELFHMQ.Post();
    }
  }
  // Reopening with the same filter drops the newly held rows from the grid; the message shows even
  // when no row changed.
  dm_.OpenTable(SELFHMQ, dm_.DatabasePath(), "fhm", SELFHMQ.Filter(), "BH", true);
  ShowMsg("成功批量设置成囤货中");
}

// Ticks count rows from the current one, going down with RB1 and up otherwise: from row 5 with
// count 3 going down, rows 5, 6 and 7. It stops early at either end, and a count of 0 or less
// ticks nothing.
void TSelFHFormState::N4Click() {
  TSelOptionFormState options;
  if (ShowModal(options) != mrOk) return;
  const bool forward = options.RB1.Checked();
  const int count = options.Count();
  if (SELFHMQ.Active() && !SELFHMQ.IsEmpty()) {
    SELFHMQ.CheckBrowseMode();
    TKelpWriteBatch oneAction(SELFHMQ);
    TField& sel = SELFHMQ.FieldByName("SEL");
    for (int i = 0; i < count; ++i) {
      if (!sel.AsBoolean()) {
        SELFHMQ.Edit();
        sel.SetAsBoolean(true);
        SELFHMQ.Post();
      }
      if (forward) {
        SELFHMQ.Next();
        if (SELFHMQ.Eof()) break;
      } else {
        SELFHMQ.Prior();
        if (SELFHMQ.Bof()) break;
      }
    }
  }
  ShowMsg("勾选成功");
}

void TSelFHFormState::N5Click() {
  if (!SELFHMQ.Active() || SELFHMQ.IsEmpty()) return;
  // Opens every address that LogisticsStatusUrls gives for the current row's order id.
  for (const std::string& url : LogisticsStatusUrls(SELFHMQ.FieldByName("SOrderID").AsString())) RunFile(url);
}

void TSelFHFormState::CopyItem2Click() { DBGridEh1.CopyCurrentCell(); }

void TSelFHFormState::N1Click() {
  SetDbGrid(DBGridEh1);
  PropStorageEh1.Save();
}

void TSelFHFormState::N6Click() {
  // Refreshes with the current filter and clears all ticks.
  dm_.OpenTable(SELFHMQ, dm_.DatabasePath(), "fhm", SELFHMQ.Filter(), "BH", true);
  SetALLSel(false);
}

void TSelFHFormState::OutBtnClick() {
  TFileDialog dialog;
  dialog.filter = "文本文件(*.txt)|*.txt";
  dialog.defaultExt = ".txt";
  if (!ExecuteSaveDialog(dialog)) return;
  std::string text;
  // Lines are joined with CR LF and saved as GBK text; a failed write names the file.
  for (const std::string& line : LogMemo.Lines().ToVector()) text += line + "\r\n";
  if (!WriteFileAtomically(dialog.fileName, Utf8ToGbk(text))) ShowMsg("发货日志保存失败: " + dialog.fileName);
}

void TSelFHFormState::HeaderDblClick() {
  // Each double click flips the flag and, when the window listens, has it show or hide the
  // browser.
  browserShown_ = !browserShown_;
  if (OnShowBrowser) OnShowBrowser(browserShown_);
}

}  // namespace quillo
