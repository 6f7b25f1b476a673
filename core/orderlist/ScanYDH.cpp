/*
 * Runs the state-scan window over ScanYDHQ, opened on fhm with the order list's filter and filter
 * options. A table from number to BH is built once from it. Each scan ticks the first listed order
 * with that number and shows its details in XXLab. The group buttons and the tick-all buttons
 * gather row numbers in one pass, then edit SEL or a flag on those rows.
 */
#include "core/orderlist/ScanYDH.h"

#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "platform/ports/NoticePorts.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// One grid column: its field, title, width, whether it is shown and its footer kind; a Count
// footer also gets the 合计 format.
struct ColumnSpec {
  const char* field;
  const char* title;
  int width;
  bool visible;
  TFooterValueType footer;
};

constexpr TFooterValueType kNone = TFooterValueType::None;

// The first four columns are the tick and flag columns that FrozenCols keeps in view; SJS is
// hidden yet keeps its Sum footer.
constexpr ColumnSpec kColumns[] = {
    {"SEL", "选择", 44, true, kNone},          {"YDY", "已打印", 47, true, kNone},
    {"YFH", "已发货", 48, true, kNone},        {"STOPFH", "囤货中", 45, true, kNone},
    {"SKDDH", "快递单号", 100, true, kNone},   {"SName", "姓名", 57, true, TFooterValueType::Count},
    {"SDW", "单位名称", 91, true, kNone},      {"SAddress", "详细地址", 250, true, kNone},
    {"SPhone", "电话", 83, true, kNone},       {"SMobile", "手机", 75, true, kNone},
    {"SJS", "总件数", 48, false, TFooterValueType::Sum},
    {"SSPName", "内件详情", 127, true, kNone}, {"SCust", "客户留言", 64, true, kNone},
    {"SOrderID", "订单编号", 72, true, kNone}, {"SKDD", "快递公司", 63, true, kNone},
    {"SJE", "销售金额", 64, true, TFooterValueType::Sum},
    {"SOrderMemo", "订单备注", 91, true, kNone}, {"WEBUSER", "网店用户名", 71, true, kNone},
    {"BZCOLOR", "小旗颜色", 56, true, kNone},  {"SOrderDate", "订单时间", 64, true, kNone},
    {"YSMS", "已发短信", 56, true, kNone},
};

}  // namespace

TWaybillIndex BuildWaybillIndex(TDataSet& orders) {
  TWaybillIndex index;
  // A closed table gives an empty index, so every later scan finds nothing.
  if (!orders.Active()) return index;
  TField& number = orders.FieldByName("SKDDH");
  TField& bh = orders.FieldByName("BH");
  const std::vector<TField*> fields{&number, &bh};
  orders.PeekRecords(1, orders.RecordCount(), [&](int) {
    std::string n = number.AsString();
    if (!n.empty()) index[std::move(n)].push_back(bh.AsInteger());
  }, &fields);
  return index;
}

TScanYDHFormState::TScanYDHFormState(TSearFormState& list) : TFormState("TScanYDHForm"), list_(list) {
  SetCaption("扫描快递单号进行订单状态设置");
  XXLab.SetCaption("消息提示");
  RB1.SetCaption("囤货中");
  RB2.SetCaption("取消囤货");
  RB3.SetCaption("已打印");
  RB4.SetCaption("未打印");
  RB5.SetCaption("已发货");
  RB6.SetCaption("未发货");
  for (TRadioButtonState* first : {&RB1, &RB3, &RB5}) first->SetChecked(true);
  for (TButtonState* set : {&SetZBtn, &SpeedButton1, &SpeedButton2}) set->SetCaption("设置");
  CkyBtn.SetCaption("全选");
  CknBtn.SetCaption("反选");
  CloseBtn.SetCaption("退出");
  SetOnClick("SetZBtn", [this] { SetGroup("STOPFH", RB1, RB2); });
  SetOnClick("SpeedButton1", [this] { SetGroup("YDY", RB3, RB4); });
  SetOnClick("SpeedButton2", [this] { SetGroup("YFH", RB5, RB6); });
  SetOnClick("CkyBtn", [this] { SetALLSel(true); });
  SetOnClick("CknBtn", [this] { SetALLSel(false); });
  SetOnClick("CloseBtn", [this] { SetModalResult(mrCancel); });
  // Writable, since scans tick SEL and the groups write the flags.
  ScanYDHQ.SetReadOnly(false);
  DSScanYDH.SetDataSet(&ScanYDHQ);
  BuildGrid();
  list_.DataModule().Windows().ScanYDHForm = this;
}

TScanYDHFormState::~TScanYDHFormState() {
  DBGridEh1.SetDataSource(nullptr);
  if (list_.DataModule().Windows().ScanYDHForm == this) list_.DataModule().Windows().ScanYDHForm = nullptr;
}

void TScanYDHFormState::BuildGrid() {
  DBGridEh1.EditLayout([](TGridLayout& layout) {
    for (const ColumnSpec& s : kColumns) {
      TGridColumn& c = layout.AddColumn(s.field, s.title, s.width);
      c.Visible = s.visible;
      c.Footer.ValueType = s.footer;
      if (s.footer == TFooterValueType::Count) c.Footer.DisplayFormat = "合计:0 条";
    }
    // YDY and YFH are read-only in the grid; their group buttons still write them through the
    // table.
    layout.ColumnByField("YDY")->ReadOnly = true;
    layout.ColumnByField("YFH")->ReadOnly = true;
    layout.FooterRowCount = 1;
    layout.FooterColor = clYellow;
    layout.RowSelect = true;
    layout.FrozenCols = 4;
    layout.RowHeight = 28;
    layout.TitleButtons = true;
  });
  DBGridEh1.SetDataSource(&DSScanYDH);
  DBGridEh1.SetLiveFooters(true);
}

void TScanYDHFormState::FormShow() {
  TDataModule1& dm = list_.DataModule();
  ScanYDHQ.SetFilterOptions(list_.TickedFilterOptions());
  // The same filter text and options as the list, so the window holds the orders the list lists.
  dm.OpenTable(ScanYDHQ, dm.DatabasePath(), "fhm", list_.FHMQ.Filter(), "BH", true);
  index_ = BuildWaybillIndex(ScanYDHQ);
  ScanYDHQ.First();
}

void TScanYDHFormState::FormClose() { ScanYDHQ.Close(); }

void TScanYDHFormState::SKDDHEditEnter() {
  const std::string entry = Trim(SKDDHEdit.Text());
  // Whatever the outcome, the entry is emptied for the next scan.
  ScopeExit empty([this] { SKDDHEdit.SetText(""); });
  if (entry.empty()) {
    ShowMsg("请扫描运单号");
    return;
  }
  bool found = false;
  // A number shared by several orders tries them in list order: with 123 -> [7, 9], BH 7 is taken
  // if Locate still finds it, else BH 9.
  if (auto it = index_.find(entry); it != index_.end() && ScanYDHQ.Active()) {
    for (int32_t bh : it->second) {
      if (ScanYDHQ.Locate("BH", Variant(bh), {})) {
        found = true;
        break;
      }
    }
  }
  if (!found) {
    PlaySound("NOWAV");
    ShowMsg("未找到匹配的运单号，请重新扫描");
    return;
  }
  TField& sel = ScanYDHQ.FieldByName("SEL");
  // An order already ticked is left unedited, so a repeated scan only shows its details and sounds
  // again.
  if (!sel.AsBoolean()) {
    ScanYDHQ.Edit();
    sel.SetAsBoolean(true);
    ScanYDHQ.Post();
  }
  auto text = [this](const char* field) { return ScanYDHQ.FieldByName(field).AsString(); };
  XXLab.SetCaption("扫描运单信息：" + text("SKDD") + "," + text("SKDDH") + "   " + text("SName") + "   " + text("SDW"));
  PlaySound("OKWAV");
}

void TScanYDHFormState::SetGroup(const char* field, TRadioButtonState& yes, TRadioButtonState& no) {
  TRadioButtonState& choice = yes.Checked() ? yes : no;
  if (!AskOK("是否将扫描选中的订单进行批量设置成" + choice.Caption() + "?")) return;
  if (!ScanYDHQ.Active()) return;
  // True when the first button of the pair is checked: RB1 sets STOPFH true and RB2 sets it false.
  const bool value = &choice == &yes;
  // A pending grid edit is posted first, so the pass below reads saved values.
  ScanYDHQ.CheckBrowseMode();
  DBGridEh1.BeginUpdate();
  ScopeExit resume([this] { DBGridEh1.EndUpdate(); });
  TField& sel = ScanYDHQ.FieldByName("SEL");
  TField& target = ScanYDHQ.FieldByName(field);
  const std::vector<TField*> fields{&sel, &target};
  std::vector<int> rows;
  ScanYDHQ.PeekRecords(1, ScanYDHQ.RecordCount(), [&](int recNo) {
    // Only ticked rows whose flag differs are gathered, so rows already at the value are not
    // edited.
    if (sel.AsBoolean() && target.AsBoolean() != value) rows.push_back(recNo);
  }, &fields);
  // From the last up, so a row the change takes out of the list moves none still to change.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    ScanYDHQ.SetRecNo(*row);
    ScanYDHQ.Edit();
    target.SetAsBoolean(value);
    ScanYDHQ.Post();
  }
  ShowMsg("批量设置成功");
}

// true ticks every row and false unticks every row; only rows that differ are edited.
void TScanYDHFormState::SetALLSel(bool value) {
  if (!ScanYDHQ.Active()) return;
  ScanYDHQ.CheckBrowseMode();
  DBGridEh1.BeginUpdate();
  ScopeExit resume([this] { DBGridEh1.EndUpdate(); });
  TField& sel = ScanYDHQ.FieldByName("SEL");
  const std::vector<TField*> fields{&sel};
  std::vector<int> rows;
  ScanYDHQ.PeekRecords(1, ScanYDHQ.RecordCount(), [&](int recNo) {
    if (sel.AsBoolean() != value) rows.push_back(recNo);
  }, &fields);
  // Written last to first, as in SetGroup.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    ScanYDHQ.SetRecNo(*row);
    ScanYDHQ.Edit();
    sel.SetAsBoolean(value);
    ScanYDHQ.Post();
  }
}

void TScanYDHFormState::HeaderDblClick() { PlaySound("NOWAV"); }

}  // namespace quillo
