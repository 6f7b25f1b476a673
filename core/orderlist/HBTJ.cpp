// The item statistics window: set-up, the walk over the listed orders'
// lines, the three groupings into HBSPQ and the print buttons.
#include "core/orderlist/HBTJ.h"

#include <unordered_map>

#include "core/datamodule/DataM.h"
#include "core/datamodule/PrintRoad.h"
#include "core/orderlist/SearFormState.h"
#include "platform/ports/DialogPort.h"
#include "platform/files/IniFiles.h"

namespace quillo {

// Both result sets get the same five fields, with TempQ's attribute twice as wide (1000 against
// 500). The grid shows HBSPQ through DSHBSPQ. FormCreate runs last, so the window registers itself
// in the data module only once it is fully set up.
THBTJFormState::THBTJFormState(TDataModule1& dm, TSearFormState& list)
    : TFormState("THBTJForm"), dm_(dm), list_(list) {
  SetCaption(kHBTJCaption);
  HeaderLabel.SetCaption("合并统计订单商品明细");
  HintLabel.SetCaption("提示：点击表格标题进行排序。");
  RB1.SetCaption("按订单商品名称合并统计");
  RB2.SetCaption("按订单商品编码合并统计");
  RB1.SetChecked(true);
  CB1.SetCaption("商品属性分类");
  HBSPTJBtn.SetCaption("统计数据");
  CustomTJBtn.SetCaption("直接按商品编码统计合并属性");
  PrintButton.SetCaption("打印合并统计表");
  CustomTJ1Btn.SetCaption("按商品名称及数量合并统计");
  CloseBtn.SetCaption("退出");
  SetOnClick("HBSPTJBtn", [this] { HBSPTJBtnClick(); });
  SetOnClick("CustomTJBtn", [this] { CustomTJBtnClick(); });
  SetOnClick("CustomTJ1Btn", [this] { CustomTJ1BtnClick(); });
  SetOnClick("PrintButton", [this] { PrintButtonClick(); });
  SetOnClick("PrintMenuButton", [this] { PrintMenuButtonClick(); });
  SetOnClick("CloseBtn", [this] { CloseBtnClick(); });

  DefineResultFields(HBSPQ, 100, 500);
  DefineResultFields(TempQ, 50, 1000);
  DSHBSPQ.SetDataSet(&HBSPQ);
  DBGridEh1.EditLayout([](TGridLayout& layout) {
    layout.AddColumn("HWName", "商品名称", 260).Footer.ValueType = TFooterValueType::Count;
    layout.AddColumn("SPBM", "商品编码", 100);
    layout.AddColumn("SPATT", "商品属性", 200);
    layout.AddColumn("SL", "数量", 60);
    layout.AddColumn("JE", "金额", 80).Footer.ValueType = TFooterValueType::Sum;
    layout.FrozenCols = 3;
    layout.FitToWidth = true;
    layout.RowSelect = true;
    layout.ReadOnly = true;
    layout.TitleButtons = true;
    layout.FooterRowCount = 1;
    layout.FooterColor = clYellow;
  });
  DBGridEh1.OnTitleClick = [this](const std::string& field) { DBGridEh1TitleClick(field); };
  DBGridEh1.SetDataSource(&DSHBSPQ);
  FormCreate();
}

THBTJFormState::~THBTJFormState() {
  // The reference is cleared only while it still points here, so a window registered after this
  // one is left alone.
  if (dm_.Windows().HBTJForm == this) dm_.Windows().HBTJForm = nullptr;
}

void THBTJFormState::DefineResultFields(TMemoryDataSet& dataSet, int codeSize, int attributeSize) {
  dataSet.FieldDefs().Add("HWName", ftString, 200);
  dataSet.FieldDefs().Add("SPBM", ftString, codeSize);
  dataSet.FieldDefs().Add("SPATT", ftString, attributeSize);
  dataSet.FieldDefs().Add("SL", ftFloat);
  dataSet.FieldDefs().Add("JE", ftFloat);
}

void THBTJFormState::FormCreate() {
  // CustomTJ1Btn shows only when the settings file's DATAIN/XQ key reads true; otherwise it stays
  // hidden.
  CustomTJ1Btn.SetVisible(TIniFile(dm_.Program().ExePath + kSettingsFile).ReadBool("DATAIN", "XQ", false));
  dm_.Windows().HBTJForm = this;
}

void THBTJFormState::FormShow() {
  // Every button fills these sets, so they are created once, when the window is shown.
  HBSPQ.CreateDataSet();
  TempQ.CreateDataSet();
  DBGridEh1.SetLiveFooters(true);
}

std::vector<THBTJLine> THBTJFormState::WalkListedLines() {
  std::vector<THBTJLine> lines;
  TKelpTable& orders = list_.FHMQ;
  // With no active list or no listed orders, the walk is empty and the list is not moved.
  if (!orders.Active() || orders.IsEmpty()) return lines;
  // The listed orders, in list order, without scrolling the list.
  std::vector<int32_t> listed;
  TField& bh = orders.FieldByName("BH");
  const std::vector<TField*> orderFields{&bh};
  orders.PeekRecords(1, orders.RecordCount(), [&](int) { listed.push_back(bh.AsInteger()); }, &orderFields);
  // Their lines in one pass over the line table in the list's line order.
  std::unordered_map<int32_t, std::vector<THBTJLine>> byOrder;
  // Giving each listed order an entry up front lets the line pass drop the lines of unlisted
  // orders with a single find.
  for (int32_t key : listed) byOrder.try_emplace(key);
  TKelpTable table;
  // If fhd cannot be opened, every order simply has no lines, and the walk still returns.
  if (dm_.OpenTable(table, dm_.DatabasePath(), "fhd", "", "BH_Index", false)) {
    TField& lineBH = table.FieldByName("BH");
    TField& name = table.FieldByName("HWName");
    TField& code = table.FieldByName("SPBM");
    TField& attribute = table.FieldByName("SPATT");
    TField& quantity = table.FieldByName("SL");
    TField& amount = table.FieldByName("JE");
    const std::vector<TField*> fields{&lineBH, &name, &code, &attribute, &quantity, &amount};
    // Lines arrive in BH_Index order, so each order's own lines keep that order.
    table.PeekRecords(1, table.RecordCount(), [&](int) {
      auto order = byOrder.find(lineBH.AsInteger());
      if (order == byOrder.end()) return;
      order->second.push_back({name.AsString(), code.AsString(), attribute.AsString(), quantity.AsFloat(),
                               amount.AsFloat()});
    }, &fields);
  }
  // Orders are emitted in list order, not line-table order: for a list 7, 3 whose fhd holds 3's
  // lines first, the result is still 7's lines, then 3's.
  for (int32_t key : listed) {
    const std::vector<THBTJLine>& own = byOrder[key];
    lines.insert(lines.end(), own.begin(), own.end());
  }
  orders.Last();
  return lines;
}

void THBTJFormState::FillResult(const std::vector<THBTJRow>& rows, const std::string& sortFields) {
  // With controls off and no index, rows land in the given order without a redraw per row; the
  // sort is applied once at the end.
  HBSPQ.DisableControls();
  HBSPQ.SetIndexFieldNames("");
  HBSPQ.EmptyDataSet();
  TField& name = HBSPQ.FieldByName("HWName");
  TField& code = HBSPQ.FieldByName("SPBM");
  TField& attribute = HBSPQ.FieldByName("SPATT");
  TField& quantity = HBSPQ.FieldByName("SL");
  TField& amount = HBSPQ.FieldByName("JE");
  for (const THBTJRow& row : rows) {
    HBSPQ.Append();
    // Empty texts and numbers flagged as absent are never set, so those cells stay null and show
    // empty rather than "" or 0.
    if (!row.HWName.empty()) name.SetAsString(row.HWName);
    if (!row.SPBM.empty()) code.SetAsString(row.SPBM);
    if (!row.SPATT.empty()) attribute.SetAsString(row.SPATT);
    if (row.HasSL) quantity.SetAsFloat(row.SL);
    if (row.HasJE) amount.SetAsFloat(row.JE);
    HBSPQ.Post();
  }
  HBSPQ.SetIndexFieldNames(sortFields);
  HBSPQ.First();
  HBSPQ.EnableControls();
  // Footers are recalculated after EnableControls, so the count and sum cover the finished fill.
  DBGridEh1.RecalcFooters();
}

void THBTJFormState::HBSPTJBtnClick() {
  const bool byCode = RB2.Checked();
  const bool byAttribute = CB1.Checked();
  const std::vector<THBTJRow> rows = GroupLines(WalkListedLines(), byCode, byAttribute);
  // The result is sorted only when split by attribute, by the key field and then the attribute;
  // otherwise the groups keep their first-seen order.
  FillResult(rows, byAttribute ? (byCode ? "SPBM;SPATT" : "HWName;SPATT") : "");
}

void THBTJFormState::CustomTJBtnClick() {
  // The work set sorts the groups by code and attribute in the program's collation.
  TempQ.DisableControls();
  TempQ.SetIndexFieldNames("");
  TempQ.EmptyDataSet();
  for (const THBTJRow& group : GroupByCodeAndAttribute(WalkListedLines())) {
    TempQ.Append();
    TempQ.FieldByName("HWName").SetAsString(group.HWName);
    TempQ.FieldByName("SPBM").SetAsString(group.SPBM);
    TempQ.FieldByName("SPATT").SetAsString(group.SPATT);
    TempQ.FieldByName("SL").SetAsFloat(group.SL);
    TempQ.FieldByName("JE").SetAsFloat(group.JE);
    TempQ.Post();
  }
  // The index orders the groups by code and then attribute, which JoinAttributesPerCode needs,
  // since it starts a new row whenever the code changes.
  TempQ.SetIndexFieldNames("SPBM;SPATT");
  std::vector<THBTJRow> sorted;
  // Only code, attribute and quantity are read back, because the joined rows carry no name or
  // amount.
  for (TempQ.First(); !TempQ.Eof(); TempQ.Next()) {
    THBTJRow row;
    row.SPBM = TempQ.FieldByName("SPBM").AsString();
    row.SPATT = TempQ.FieldByName("SPATT").AsString();
    row.SL = TempQ.FieldByName("SL").AsFloat();
    sorted.push_back(std::move(row));
  }
  TempQ.EnableControls();
  FillResult(JoinAttributesPerCode(sorted), "");
}

void THBTJFormState::CustomTJ1BtnClick() {
  const bool byCode = RB2.Checked();
  // The rows are keyed by the quantity's text, but the SL field sorts as a number.
  FillResult(CountByQuantity(WalkListedLines(), byCode), byCode ? "SPBM;SL" : "HWName;SL");
}

void THBTJFormState::PrintButtonClick() {
  // Both print buttons set this program state before handing the HBTJR category to the printing
  // road; with no road, nothing happens.
  dm_.Program().RepVarType = "T";
  dm_.Program().PrintType.clear();
  if (TPrintRoad* road = dm_.PrintRoad()) road->PrintBB(kHBTJReportCategory);
}

void THBTJFormState::PrintMenuButtonClick() {
  dm_.Program().RepVarType = "T";
  dm_.Program().PrintType.clear();
  if (TPrintRoad* road = dm_.PrintRoad()) road->showmenu(kHBTJReportCategory);
}

void THBTJFormState::DBGridEh1TitleClick(const std::string& fieldName) {
  // Titles of fields HBSPQ lacks, or clicks while it is closed, are ignored. A one-field sort
  // replaces any earlier one, including the fill's two-field sort.
  if (HBSPQ.Active() && HBSPQ.FindField(fieldName)) HBSPQ.SetIndexFieldNames(fieldName);
}

void ShowHBTJForm(TDataModule1& dm, TSearFormState& list) {
  // The form lives on the stack for the modal run, so its destructor clears the data module's
  // reference when ShowModal returns.
  THBTJFormState form(dm, list);
  ShowModal(form);
}

}  // namespace quillo
