// The order list's set-up: controls, grids and menus, create, show, close
// and the settings it keeps.
#include <filesystem>

#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SearSpan.h"
#include "core/windows/setgrid.h"
#include "platform/files/IniFiles.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// One grid column: a zero width falls back to kDefaultWidth, and footer selects a sum, a count or
// nothing.
struct ColumnSpec {
  const char* field;
  const char* title;
  int width;  // 0: the grid's default width
  bool visible;
  TFooterValueType footer;
};

constexpr TFooterValueType kNone = TFooterValueType::None;
constexpr TFooterValueType kSum = TFooterValueType::Sum;
constexpr TFooterValueType kCount = TFooterValueType::Count;
constexpr int kDefaultWidth = 64;
// Display picture given only to count footers.
constexpr const char* kCountPicture = "合计:0 条";

// A marketplace's order number (19 digits), a waybill number (up to 16
// characters) and an order time ("yyyy-mm-dd hh:nn:ss") show whole.
constexpr ColumnSpec kOrderColumns[] = {
    {"SEL", "选择", 44, true, kNone},          {"YDY", "已打印", 47, true, kNone},
    {"YFH", "已发货", 48, true, kNone},        {"SName", "姓名", 57, true, kCount},
    {"SDW", "单位名称", 91, true, kNone},      {"SMDD", "目的地", 65, true, kNone},
    {"SAddress", "详细地址", 250, true, kNone}, {"SPhone", "电话", 83, true, kNone},
    {"SMobile", "手机", 75, true, kNone},      {"SCode", "邮编", 56, true, kNone},
    {"SJS", "总件数", 48, false, kSum},        {"SWeight", "重量", 0, false, kSum},
    {"STJ", "体积", 0, false, kSum},           {"SBJF", "保价费", 0, false, kSum},
    {"SYF", "总运费", 0, true, kSum},          {"SJJDate", "寄件日期", 60, true, kNone},
    {"SSPName", "内件详情", 127, true, kNone}, {"SCust", "客户留言", 0, true, kNone},
    {"SOrderID", "订单编号", 118, true, kNone}, {"SKDD", "快递公司", 63, true, kNone},
    {"SKDDH", "快递单号", 100, true, kNone},    {"SFKTYPE", "付款方式", 60, false, kNone},
    {"SYFJEA", "应付金额", 0, false, kSum},    {"SYFJEB", "已付金额", 0, false, kSum},
    {"SJE", "销售金额", 0, true, kSum},        {"SOrderMemo", "订单备注", 91, true, kNone},
    {"DASOURCE", "数据来源", 67, true, kNone}, {"WEBUSER", "网店用户名", 71, true, kNone},
    {"BZCOLOR", "小旗颜色", 56, true, kNone},  {"KFNAME", "客服名称", 70, true, kNone},
    {"SOrderDate", "订单时间", 118, true, kNone}, {"STOPFH", "囤货中", 45, true, kNone},
    {"SSendType", "运送方式", 69, true, kNone}, {"SALLYHJE", "整单优惠", 56, true, kSum},
    {"SFKDate", "付款日期", 88, true, kNone},  {"SZT", "订单状态", 81, true, kNone},
    {"BH", "编号", 36, false, kNone},          {"YSMS", "已发短信", 56, true, kNone},
    {"SPLBH", "打印批次", 0, false, kNone},
};

// Columns of the line grid, laid out by AddColumns like the order grid.
constexpr ColumnSpec kLineColumns[] = {
    {"XH", "序号", 44, true, kNone},           {"HWName", "商品名称", 322, true, kCount},
    {"SL", "数量", 0, true, kSum},             {"DJ", "单价", 49, true, kNone},
    {"YHJE", "优惠金额", 0, true, kSum},       {"JE", "金额", 0, true, kSum},
    {"SPATT", "商品属性", 143, true, kNone},   {"SPACKAGE", "套餐", 114, true, kNone},
    {"SPBM", "商品编码", 86, true, kNone},     {"SPMemo", "商品备注", 113, true, kNone},
};

template <size_t N>
void AddColumns(TDBGridState& grid, const ColumnSpec (&specs)[N]) {
  grid.EditLayout([&](TGridLayout& layout) {
    for (const ColumnSpec& s : specs) {
      TGridColumn& c = layout.AddColumn(s.field, s.title, s.width ? s.width : kDefaultWidth);
      c.Visible = s.visible;
      if (s.footer != kNone) {
        c.Footer.ValueType = s.footer;
        if (s.footer == kCount) c.Footer.DisplayFormat = kCountPicture;
      }
    }
    layout.FooterRowCount = 1;
    layout.FooterColor = clYellow;
    layout.RowSelect = true;
    layout.Indicator = true;
  });
}

bool MainChecked(const TMainFormState& main, std::string_view name) {
  // The main window's options the list reads; a window built without them counts as unchecked.
  auto* box = dynamic_cast<TCheckBoxState*>(main.FindControl(name));
  return box && box->Checked();
}

}  // namespace

// Gives other files the same lookup.
bool SearMainOption(const TMainFormState& main, std::string_view name) { return MainChecked(main, name); }

// The order matters. The menus must exist before the Wire calls and FormCreate, because MenuItem
// throws std::out_of_range for a name it cannot find.
TSearFormState::TSearFormState(TDataModule1& dm) : TFormState("TSearForm"), dm_(dm) {
  SetCaption(kSearFormCaption);
  SDBtn.SetCaption("时段选择");
  OrderComBox.SetItems({"按订单时间", "按采集时间", "按付款时间"});
  Label4.SetCaption("快递公司");
  BZColorEdit.SetItems({kAllItems, "红", "黄", "绿", "蓝", "紫", "为空", "不为空"});
  BZColorEdit.SetItemIndex(0);
  SearButton.SetCaption("查询(&S)");
  WhereBtn.SetCaption("条件清空");
  MoreSearBtn.SetCaption("多条件查询");
  ZTTab.Tabs = {"全部订单", "未打印订单", "已打印订单", "未发货订单", "已发货订单", "囤货中订单", "非囤货订单"};
  ZTTab.OnChange = [this] { ZTTabChange(); };
  Label15.SetCaption("选择发货单打印");
  Label16.SetCaption("选择快递单打印");
  OKBtn.SetCaption("确定");
  CloseBtn.SetCaption("退出");
  CkyBtn.SetCaption("全选");
  CknBtn.SetCaption("反选");
  SMBtn.SetCaption("帮助");
  KDDGetBtn.SetCaption("快递公司匹配");
  KDDSetBtn.SetCaption("导入至规则");
  WebCJBtn.SetCaption("数据采集");
  ScanBtn.SetCaption("扫描/对照录入运单号");
  DelAllBtn.SetCaption("批量删除");
  HBBtn.SetCaption("合并订单");
  HBTJBtn.SetCaption("合并统计");
  InDataBtn.SetCaption("导入数据");
  PrintBtn.SetCaption("单笔打印");
  PrintAllBtn.SetCaption("批量打印");
  PrintButton.SetCaption("打印统计表");
  HeldLegend.SetCaption("囤货中");
  AddressLegend.SetCaption("相同ID含有不同收货地址");
  PaidLegend.SetCaption("相同ID含有已付款及未付款的订单");
  UnpaidLegend.SetCaption("未付款单笔订单");
  MXPanelTitle.SetCaption("发货清单明细记录");

  // Every table the list uses is made writable, including the export and scan tables.
  for (TKelpTable* t : {&FHMQ, &FHDQ, &ATempQ, &TempFHDQ, &ScanQ, &ScanSPMQ, &ScanSPDQ, &KDGZQ, &EmptyMQ, &EmptyDQ,
                        &TempDQ})
    t->SetReadOnly(false);
  // List filters on FHMQ ignore case. ATempQ gets its own options where it is opened.
  FHMQ.SetFilterOptions(foCaseInsensitive);
  DSFHM.SetDataSet(&FHMQ);
  DSFHD.SetDataSet(&FHDQ);
  // FHMQAfterOpen runs on every opening of the order table, including the reopens after a delete
  // or import.
  FHMQ.AfterOpen = [this](TDataSet&) { FHMQAfterOpen(); };

  BuildGrids();
  BuildMenus();
  BuildScanMenus();

  SetOnClick("SDBtn", [] {});  // the window opens SDPopup below the button
  SetOnClick("SearButton", [this] { SearButtonClick(); });
  SetOnClick("WhereBtn", [this] { WhereBtnClick(); });
  SetOnClick("OKBtn", [this] { OKBtnClick(); });
  SetOnClick("CloseBtn", [this] { CloseBtnClick(); });
  SetOnClick("CkyBtn", [this] { CkyBtnClick(); });
  SetOnClick("KDDGetBtn", [this] { KDDGetBtnClick(); });
  SetOnClick("HBTJBtn", [this] { HBTJBtnClick(); });
  SetOnClick("CknBtn", [this] { CknBtnClick(); });
  SetOnClick("Label4", [this] { Label4Click(); });
  SetOnClick("PostNameBox", [this] { PostNameBoxChange(); });
  SetOnClick("MoreSearBtn", [this] { MoreSearBtnClick(); });
  SetOnClick("SearSubBtn", [this] { SearSubBtnClick(); });
  SetOnClick("SMBtn", [this] { SMBtnClick(); });
  WirePrinting();
  WireBatchWork();
  WireBatchSMS();
  WireOtherItems();

  // Runs last, once every control and menu item exists.
  FormCreate();
}

TSearFormState::~TSearFormState() {
  // The grids and the line table let go of the sources before these go.
  DBGridEh1.SetDataSource(nullptr);
  // The line table is closed before its master source is detached.
  DBGridEh2.SetDataSource(nullptr);
  FHMQ.AfterOpen = nullptr;
  FHDQ.Close();
  FHDQ.SetMasterSource(nullptr);
}

// The first three frozen order columns are SEL, YDY and YFH. YDY and YFH are read-only in the grid
// and change through the batch items.
void TSearFormState::BuildGrids() {
  AddColumns(DBGridEh1, kOrderColumns);
  DBGridEh1.EditLayout([](TGridLayout& l) {
    l.FrozenCols = 3;
    l.RowHeight = 28;
    l.TitleHeight = 14;
    l.TitleButtons = true;
    l.ColumnByField("SEL")->TitleAlignment = TGridAlignment::Center;
    l.ColumnByField("YDY")->ReadOnly = true;
    l.ColumnByField("YFH")->ReadOnly = true;
  });
  AddColumns(DBGridEh2, kLineColumns);
  DBGridEh2.EditLayout([](TGridLayout& l) {
    l.FrozenCols = 2;
    l.RowHeight = 18;
    l.ReadOnly = true;
  });
  // The data sources are attached after the columns exist.
  DBGridEh1.SetDataSource(&DSFHM);
  DBGridEh2.SetDataSource(&DSFHD);
  DBGridEh1.SetLiveFooters(true);
  DBGridEh2.SetLiveFooters(true);
  DBGridEh1.OnGetCellParams = [this](const TGridColumn&, TCellParams& p) { DBGridEh1GetCellParams(p); };
  DBGridEh2.OnGetCellParams = [this](const TGridColumn&, TCellParams& p) { DBGridEh2GetCellParams(p); };
  DBGridEh1.OnTitleClick = [this](const std::string& field) { DBGridEh1TitleClick(field); };
  DBGridEh1.OnDblClick = [this] { DBGridEh1DblClick(); };
  // Both grids are registered so that RestoreLayouts and SaveLayouts cover them together.
  PropStorageEh1.AddGrid(DBGridEh1);
  PropStorageEh1.AddGrid(DBGridEh2);
}

void TSearFormState::BuildMenus() {
  // Each span item carries its tag, and clicking it runs GetCurSD with that tag.
  for (const TSpanItem& s : kSpanItems) {
    SDPopup.emplace_back("SDItem" + std::to_string(s.Tag), s.Caption, s.Tag, true);
    const int tag = s.Tag;
    SDPopup.back().OnClick = [this, tag] { GetCurSD(tag); };
  }
  // The returned reference is used only before the next add, because a later emplace_back can move
  // the vector's elements.
  auto add = [](std::vector<TMenuItemState>& menu, const char* name, const char* caption,
                std::function<void()> click = {}, const char* parent = "") -> TMenuItemState& {
    menu.emplace_back(name, caption);
    menu.back().OnClick = std::move(click);
    menu.back().Parent = parent;
    return menu.back();
  };
  // Order grid.
  add(PopupMenu1, "EditItem", "进入编辑模式", [this] { EditItemClick(); });
  add(PopupMenu1, "CopyItem1", "复制单元格内容", [this] { DBGridEh1.CopyCurrentCell(); }).ShortCut = "Ctrl+C";
  add(PopupMenu1, "N9", "单笔打印快递单");
  add(PopupMenu1, "N11", "单笔打印发货单");
  constexpr const char* kStates = "状态批量设置";
  // These items get no click here. WireBatchWork sets it from kBatchFlags, so the names must match
  // the table's items.
  for (auto [name, caption] : {std::pair{"N5", "设置为已打印"}, {"N14", "设置为未打印"}, {"N17", "设置为已发货"},
                               {"N18", "设置为未发货"}, {"N35", "设置为囤货中"}, {"N36", "设置取消囤货"},
                               {"N32", "设置为短信已发送"}, {"N33", "设置为短信未发送"},
                               {"N3", "批量设置为已结清"}})
    add(PopupMenu1, name, caption, {}, kStates);
  add(PopupMenu1, "N37", "当前订单顺序勾选...", [this] { N37Click(); });
  add(PopupMenu1, "N19", "打印批次自动选择...", [this] { N19Click(); });
  constexpr const char* kMouse = "鼠标多选时操作";
  int tag = 0;
  // Tags 1 to 3 are the MSEL values that ReadSettings accepts and WriteSettings stores.
  for (auto [name, caption] : {std::pair{"RN1", "选择记录"}, {"RN2", "取消记录"}, {"RN3", "反选记录"}}) {
    TMenuItemState& item = add(PopupMenu1, name, caption, {}, kMouse);
    item.Tag = ++tag;
    item.RadioItem = true;
    // The tag is captured by value, so each item keeps its own number.
    item.OnClick = [this, t = tag] { SetMultiSelMode(t); };
  }
  add(PopupMenu1, "N26", "批量修改订单数据");
  add(PopupMenu1, "N8", "删除单笔订单数据");
  add(PopupMenu1, "N28", "批量发送短信", [this] { N28Click(); });
  add(PopupMenu1, "N24", "打开淘宝页面发货");
  add(PopupMenu1, "UnYTDZItem", "取消圆通电子面单");
  add(PopupMenu1, "DDOutItem", "订单导出为Excel");
  add(PopupMenu1, "DDOutTDBItem", "订单导出...");
  add(PopupMenu1, "N1", "表格样式显示设置", [this] { N1Click(); });
  add(PopupMenu1, "N7", "保存表格样式", [this] { SaveLayouts(); });
  // The toggled check decides whether FormClose saves the layouts.
  add(PopupMenu1, "AutoGridItem", "自动保存表格样式", [this] {
    TMenuItemState& item = MenuItem("AutoGridItem");
    item.Checked = !item.Checked;
  });
  MenuItem("CopyItem1").Visible = false;
  MenuItem("UnYTDZItem").Visible = false;

  // Line grid.
  add(PopupMenu2, "N38", "增加明细数据", [this] { N38Click(); });
  add(PopupMenu2, "N39", "保存明细数据", [this] { N39Click(); });
  add(PopupMenu2, "DelMXItem", "删除此条明细数据", [this] { DelMXItemClick(); });
  add(PopupMenu2, "CopyItem2", "复制单元格内容", [this] { DBGridEh2.CopyCurrentCell(); }).ShortCut = "Ctrl+C";
  add(PopupMenu2, "N20", "-");
  add(PopupMenu2, "N21", "设置为已配货");
  add(PopupMenu2, "N22", "设置为未配货");
  add(PopupMenu2, "MenuItem14", "表格样式显示设置", [this] { MenuItem14Click(); });
  add(PopupMenu2, "MenuItem15", "保存表格样式", [this] { SaveLayouts(); });
  MenuItem("CopyItem2").Visible = false;
}

// Searches the five menus in a fixed order, and the first item with the name wins.
TMenuItemState* TSearFormState::FindItem(std::string_view name) {
  for (auto* menu : {&SDPopup, &PopupMenu1, &PopupMenu2, &OnePrintPop, &PLPrintPop})
    for (TMenuItemState& item : *menu)
      if (item.Name == name) return &item;
  return nullptr;
}

TMenuItemState& TSearFormState::MenuItem(std::string_view name) {
  TMenuItemState* item = FindItem(name);
  // An unknown name is treated as an error instead of returning null.
  if (!item) throw std::out_of_range("TSearForm has no menu item " + std::string(name));
  return *item;
}

const TMenuItemState* TSearFormState::FindMenuItem(std::string_view name) const {
  // Shares the search with the non-const lookup. The result is handed back as const.
  return const_cast<TSearFormState*>(this)->FindItem(name);
}

std::vector<std::string> TSearFormState::MenuItemNames() const {
  std::vector<std::string> names;
  for (auto* menu : {&SDPopup, &PopupMenu1, &PopupMenu2, &OnePrintPop, &PLPrintPop})
    for (const TMenuItemState& item : *menu) names.push_back(item.Name);
  return names;
}

// The item at index 0 is selected after the courier list is filled.
void TSearFormState::FillCourierBox() {
  std::vector<std::string> couriers;
  dm_.GetBDFieldList("kdgs", "ID", "KDGSName", "", kAllItems, couriers);
  KDGSBox.SetItems(std::move(couriers));
  KDGSBox.SetItemIndex(0);
}

void TSearFormState::FormCreate() {
  const std::string& exe = dm_.Program().ExePath;
  const TMainFormState& main = dm_.MainForm();
  // 1.
  const bool rules = std::filesystem::exists(exe + "KDDGZ.tdb");
  // The rule buttons appear only when KDDGZ.tdb is beside the program. The export item needs
  // empty.tdb, which the export copies.
  KDDGetBtn.SetVisible(rules);
  KDDSetBtn.SetVisible(rules);
  MenuItem("DDOutTDBItem").Visible = std::filesystem::exists(exe + "empty.tdb");
  WebCJBtn.SetVisible(true);
  // 2.
  PickedBH = 0;
  PropStorageEh1.SetFileName(exe + kSearLayoutFile);
  // 3.
  const bool pickCheck = MainChecked(main, "ScanSPCodeCB");
  // The pick items show only when the main window's scan check is ticked.
  for (const char* item : {"N20", "N21", "N22"}) MenuItem(item).Visible = pickCheck;
  // 4.
  ColorZTDataSet.Clear();
  ColorSetStamp.Drop();
  // 5.
  FillCourierBox();
  std::vector<std::string> users;
  dm_.GetUserList(users, 1);
  WEBUSERBox.SetItems(std::move(users));
  WEBUSERBox.SetItemIndex(0);
  // 6.
  ReadSettings();
  // 7.
  RepBox.SetItems(main.RepBox.Items());
  RepBox.SetItemIndex(main.RepBox.ItemIndex());
  std::vector<std::string> notes;
  std::string marked;
  dm_.GetBDFieldListA("report", "", "repname", "replei='FHD' AND isshow", "", "bz", "Y", notes, marked);
  FHDRepBox.SetItems(std::move(notes));
  // The report box is left unselected when no report is marked.
  if (!marked.empty()) FHDRepBox.SetItemIndex(FHDRepBox.IndexOf(marked));
  // 8.
  if (pickCheck) {
    // The extra tab lands at index 7, which TabClause answers.
    ZTTab.Tabs.push_back("已配货订单");
    ScanBtn.SetCaption("条码扫描或手工录入");
  }
  // 9.
  PostNameBox.SetItems(main.PostNameBox.Items());
  PostNameBox.SetItemIndex(main.PostNameBox.ItemIndex());
  // 10.
  PrintBatchNo = TIniFile(exe + kPrintBatchFile).ReadInteger("PC", FormatDateTime("yyyymmdd", Date()), 0);
  RestoreLayouts();
}

void TSearFormState::ReadSettings() {
  const TIniFile ini(dm_.Program().ExePath + kSettingsFile);
  const int mode = ini.ReadInteger("WK2", "MSEL", 1);
  // A MSEL value outside 1 to 3 leaves the mode as it is.
  if (mode >= 1 && mode <= 3) SetMultiSelMode(mode);
  const int span = ini.ReadInteger("WK2", "SELData", 9);
  // Only an item whose tag equals the stored value is clicked (default 9). With no match, no span
  // is checked.
  for (TMenuItemState& item : SDPopup)
    if (item.Tag == span) item.Click();
  MenuItem("AutoGridItem").Checked = ini.ReadBool("WK2", "AUTOSAVEGRID", true);
  // Another number would leave the query without its date clause.
  const int dates = ini.ReadInteger("WK2", "ORDERDate", 1);
  OrderComBox.SetItemIndex(dates >= 0 && dates <= 2 ? dates : 1);
}

void TSearFormState::WriteSettings() {
  TIniFile ini(dm_.Program().ExePath + kSettingsFile);
  std::vector<TIniEntry> entries;
  // MSEL is written only when an RN item is checked, and SELData only when a span is checked.
  // Everything goes out in one WriteStrings call.
  for (const char* rn : {"RN1", "RN2", "RN3"})
    if (const TMenuItemState& item = MenuItem(rn); item.Checked)
      entries.push_back({"WK2", "MSEL", std::to_string(item.Tag)});
  if (const int span = CheckedSpanTag(); span > 0) entries.push_back({"WK2", "SELData", std::to_string(span)});
  entries.push_back({"WK2", "AUTOSAVEGRID", MenuItem("AutoGridItem").Checked ? "1" : "0"});
  entries.push_back({"WK2", "ORDERDate", std::to_string(OrderComBox.ItemIndex())});
  ini.WriteStrings(entries);
}

int TSearFormState::CheckedSpanTag() const {
  for (const TMenuItemState& item : SDPopup)
    if (item.Checked) return item.Tag;
  // 0 means no span item is checked.
  return 0;
}

void TSearFormState::FormShow() {
  // The first query uses the date clause alone and sorts by BH. The line table is bound only after
  // the list is open.
  OpenOrders(OrderDateFilter(OrderComBox.ItemIndex(), SDate.DateTime(), EDate.DateTime()), "BH");
  CknBtnClick();
  FHDQ.SetMasterSource(&DSFHM);
  FHDQ.SetMasterFields("BH");
  dm_.OpenTable(FHDQ, dm_.DatabasePath(), "fhd", "", "BH_Index", false);
}

void TSearFormState::FormClose() {
  // The tables close even when writing the settings or the layouts throws.
  ScopeExit closeTables([this] {
    FHMQ.Close();
    FHDQ.Close();
  });
  WriteSettings();
  if (MenuItem("AutoGridItem").Checked) SaveLayouts();
}

void TSearFormState::RestoreLayouts() { PropStorageEh1.Restore(); }
void TSearFormState::SaveLayouts() { PropStorageEh1.Save(); }

void TSearFormState::N1Click() {
  // The new grid style is saved right away, whatever the auto-save check says.
  SetDbGrid(DBGridEh1);
  SaveLayouts();
}

void TSearFormState::MenuItem14Click() {
  SetDbGrid(DBGridEh2);
  SaveLayouts();
}

void TSearFormState::GetCurSD(int tag) {
  const TDateSpan span = quillo::GetCurSD(tag, Date());
  SetSpanStart(SDate, span.SDate);
  SetSpanEnd(EDate, span.EDate);
  // Only the clicked span stays checked, so CheckedSpanTag finds at most this one.
  for (TMenuItemState& item : SDPopup) item.Checked = item.Tag == tag;
}

}  // namespace quillo
