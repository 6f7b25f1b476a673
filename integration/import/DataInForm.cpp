/*
 * Holds the state of the order-import window. The constructor sets captions, list columns and
 * click handlers, and the shared start button dispatches on the active page to the CSV, workbook
 * or database-file import. When the window is shown, the rule names and the merge check box are
 * read from the rule file in the program's directory, and the check box is written back on close.
 * Choosing a workbook loads it into workbook_ and fills the sheet list, then ETableBoxChange fills
 * the column list from the first row of the chosen sheet. Each import returns success, so
 * StartBtnClick runs CommonEnd only with the log memo of a page whose import succeeded.
 */
#include "integration/import/DataInForm.h"

#include <utility>

#include "core/datamodule/DataM.h"
#include "core/state/MainFormState.h"
#include "core/text/qmvfun.h"
#include "platform/ports/FileDialogPort.h"
#include "platform/files/IniFiles.h"
#include "platform/files/Workbook.h"

namespace quillo {

namespace {

// The targets of the workbook import: caption and field.
constexpr std::pair<const char*, const char*> kTargets[] = {
    {"网店格式收货信息", "TAOBAOTYPE"}, {"姓名", "SName"},         {"单位名称(买家ID)", "SDW"},
    {"目的地", "SMDD"},                 {"详细地址", "SAddress"},  {"电话", "SPhone"},
    {"手机", "SMobile"},                {"邮编", "SCode"},         {"总件数", "SJS"},
    {"重量", "SWeight"},                {"体积", "STJ"},           {"保价费", "SBJF"},
    {"总运费", "SYF"},                  {"内件详情", "SSPName"},   {"客户留言", "SCust"},
    {"订单编号", "SOrderID"},           {"快递公司", "SKDD"},      {"快递单号", "SKDDH"},
    {"销售金额", "SJE"},                {"订单备注(卖家备注)", "SOrderMemo"},
    {"运送方式", "SSendType"},          {"整单优惠", "SALLYHJE"},  {"订单时间", "SOrderDate"},
    {"网店用户名", "WEBUSER"},          {"小红旗颜色", "BZCOLOR"}, {"客服", "KFNAME"},
    {"商品名称", "HWName"},             {"数量", "SL"},            {"单价", "DJ"},
    {"优惠金额", "YHJE"},               {"小计金额", "JE"},        {"商品属性", "SPATT"},
    {"套餐", "SPACKAGE"},               {"商品编码", "SPBM"},      {"数据来源", "DASOURCE"},
};

}  // namespace

TDataInFormState::TDataInFormState(TDataModule1& dm, const TMainFormState& main)
    : TFormState("TDataInForm"), dm_(dm), main_(main) {
  SetCaption(kDataInCaption);
  Banner.SetCaption("订单接口数据导入");
  BannerHint.SetCaption("提示：导入文件必需在关闭状态。");
  StartBtn.SetCaption("开始导入");
  CloseBtn.SetCaption("退出");
  PackBox.SetCaption("导入成功后压缩数据库");
  A1SelFileBtn.SetCaption("选择");
  A2SelFileBtn.SetCaption("选择");
  CB1.SetCaption("为导入订单数据指定店铺用户名");
  CB1Note.SetCaption("(主要用于批量发货导入的订单)");
  Tab0Note.SetCaption("提示：此接口订单文件必须是由淘宝导出的订单和宝贝CSV文件。(交易关闭的订单则取消导入)。");
  B1SelFileBtn.SetCaption("选择");
  GZAddBtn.SetCaption("新建规则");
  GZSaveBtn.SetCaption("保存规则");
  HBChkBox.SetCaption("自动合并姓名和地址相同的订单");
  Tab1Note.SetCaption("提示：如果EXCEL文档中收件人姓名和地址信息为空时，此订单会作为上条订单的明细记录。");
  AddGZBtn.SetCaption("加入");
  UPGZBtn.SetCaption("更新");
  DelGZBtn.SetCaption("删除");
  DBSelBtn.SetCaption("选择");
  // The shop user name edit starts disabled; CB1Click enables it only while CB1 is checked.
  WebUserEdit.SetEnabled(false);

  XLSFieldBox.Columns = {{"EXCEL列名", 150}};
  XLSFieldBox.ReadOnly = XLSFieldBox.RowSelect = true;
  SysFieldBox.Columns = {{"软件字段", 150}};
  SysFieldBox.ReadOnly = SysFieldBox.RowSelect = true;
  // Captions fill the visible SysFieldBox and fields fill HideSysFieldBox in the same order, so a
  // caption's row index is also its field's index. Reordering kTargets moves both together.
  for (const auto& [caption, field] : kTargets) {
    SysFieldBox.AddItem({false, caption, {}});
    HideSysFieldBox.emplace_back(field);
  }
  GZList.Columns = {{"EXCEL列名", 150}, {"导入至", 60}, {"软件字段名", 150}};
  GZList.ReadOnly = GZList.RowSelect = GZList.GridLines = true;

  // Each named control's click calls the matching member through a pointer-to-member captured by
  // value, so the lambda stays valid after the initializer list is gone.
  for (auto& [name, click] : std::initializer_list<std::pair<const char*, void (TDataInFormState::*)()>>{
           {"StartBtn", &TDataInFormState::StartBtnClick},
           {"CloseBtn", &TDataInFormState::CloseBtnClick},
           {"A1SelFileBtn", &TDataInFormState::A1SelFileBtnClick},
           {"A2SelFileBtn", &TDataInFormState::A2SelFileBtnClick},
           {"B1SelFileBtn", &TDataInFormState::B1SelFileBtnClick},
           {"DBSelBtn", &TDataInFormState::DBSelBtnClick},
           {"CB1", &TDataInFormState::CB1Click},
           {"ETableBox", &TDataInFormState::ETableBoxChange},
           {"GZNameBox", &TDataInFormState::GZNameBoxSelect},
           {"GZAddBtn", &TDataInFormState::GZAddBtnClick},
           {"GZSaveBtn", &TDataInFormState::GZSaveBtnClick},
           {"AddGZBtn", &TDataInFormState::AddGZBtnClick},
           {"UPGZBtn", &TDataInFormState::UPGZBtnClick},
           {"DelGZBtn", &TDataInFormState::DelGZBtnClick},
       })
    SetOnClick(name, [this, click = click] { (this->*click)(); });
  // A press on a rule row shows its column and target in the two lists.
  SetOnClick("GZList", [this] { GZListMouseDown(GZList.ItemIndex()); });
}

TDataInFormState::~TDataInFormState() = default;

// The file name is appended directly to ExePath with no separator added.
std::string TDataInFormState::RulePath() const { return dm_.Program().ExePath + kImportRuleFile; }
std::string TDataInFormState::SettingsPath() const { return dm_.Program().ExePath + kSettingsFile; }

// Rule names are the keys of the rule section, and merging defaults to on when GZSET/HBADD is
// absent. If any rule exists, the first is selected and loaded as if picked by hand.
void TDataInFormState::FormShow() {
  TIniFile rules(RulePath());
  GZNameBox.SetItems(rules.ReadSection(kImportRuleSection));
  HBChkBox.SetChecked(rules.ReadBool("GZSET", "HBADD", true));
  if (!GZNameBox.Items().empty()) {
    GZNameBox.SetItemIndex(0);
    GZNameBoxSelect();
  }
}

void TDataInFormState::FormClose() {
  TIniFile rules(RulePath());
  try {
    rules.WriteBool("GZSET", "HBADD", HBChkBox.Checked());
  } catch (const EIniFileException& e) {
    // The window closes all the same; the check box keeps its last saved state.
    ShowMsg(e.what());
  }
}

// Closing through the button gives mrCancel, whether or not an import has run.
void TDataInFormState::CloseBtnClick() { SetModalResult(mrCancel); }

void TDataInFormState::CB1Click() { WebUserEdit.SetEnabled(CB1.Checked()); }

namespace {

// Returns false and leaves the edit unchanged when the dialog is cancelled. The filter is written
// as description|pattern pairs.
bool ChooseFile(const char* filter, TEditState& edit) {
  TFileDialog dialog;
  dialog.filter = filter;
  if (!ExecuteOpenDialog(dialog)) return false;
  edit.SetText(dialog.fileName);
  return true;
}

}  // namespace

// The two CSV buttons differ only in the edit they fill; no file is read until the import starts.
void TDataInFormState::A1SelFileBtnClick() { ChooseFile("csv文件(*.csv)|*.csv", FileNameEdit); }
void TDataInFormState::A2SelFileBtnClick() { ChooseFile("csv文件(*.csv)|*.csv", FileNameEdit2); }
void TDataInFormState::DBSelBtnClick() { ChooseFile("订单数据文件(*.tdb)|*.tdb", DBEdit); }

void TDataInFormState::B1SelFileBtnClick() {
  // Only the workbook button loads its file at once, so the sheet and column lists are ready
  // before a rule is made.
  if (!ChooseFile("XLS文件(*.xls;*.xlsx)|*.xls;*.xlsx", BFileEdit)) return;
  OpenWorkbook();
}

bool TDataInFormState::OpenWorkbook() {
  // The file is loaded into a fresh object that replaces workbook_ only on success. On an
  // EWorkbookError, the old workbook, the file name and both lists are cleared, so nothing refers
  // to the failed file.
  auto book = std::make_unique<TWorkbook>();
  try {
    book->LoadFromFile(BFileEdit.Text());
  } catch (const EWorkbookError&) {
    workbook_.reset();
    BFileEdit.SetText("");
    ETableBox.ClearItems();
    XLSFieldBox.Clear();
    ShowMsg("无法打开该Excel文档,可能excel中有未知的格式");
    return false;
  }
  workbook_ = std::move(book);
  // ETableBoxChange is called directly after the first sheet is selected, so the column list
  // follows the selection.
  ETableBox.SetItems(workbook_->SheetNames());
  if (!ETableBox.Items().empty()) {
    ETableBox.SetItemIndex(0);
    ETableBoxChange();
  }
  return true;
}

void TDataInFormState::ETableBoxChange() {
  XLSFieldBox.Clear();
  // The list is cleared first, so a missing workbook or no selection leaves it empty rather than
  // stale.
  if (!workbook_ || ETableBox.ItemIndex() < 0) return;
  const TWorksheet& sheet = workbook_->Sheet(ETableBox.ItemIndex());
  // Column names are the cells of row 0, up to that row's own column count. Blank headers are left
  // out, so list positions need not match sheet columns: e.g. headers A, blank, C list A and C at
  // positions 0 and 1.
  for (int col = 0; col < sheet.ColumnCount(0); ++col) {
    const std::string& name = sheet.Cell(0, col);
    if (!name.empty()) XLSFieldBox.AddItem({false, name, {}});
  }
}

void TDataInFormState::StartBtnClick() {
  // The counters are reset before every start, so each run counts from zero.
  imported_ = skipped_ = 0;
  // Page 0 runs ImportReports, page 1 the workbook import and page 2 the database file; any other
  // page does nothing. A failed import skips CommonEnd.
  switch (PageControl1.PageIndex()) {
    case 0:
      if (ImportReports()) CommonEnd(Memo1);
      break;
    case 1:
      if (ImportWorkbook()) CommonEnd(Memo2);
      break;
    case 2:
      if (ImportDatabaseFile()) CommonEnd(Memo3);
      break;
    default:
      break;
  }
}

}  // namespace quillo
