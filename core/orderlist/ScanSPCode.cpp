/*
 * Runs the pick-checking window. The lines of the list's ticked orders are copied into two
 * in-memory lists, unpicked and picked, split by each line's MXHave. A scan cuts the compared part
 * out of the code using the saved start and end positions. Each line that moves to the picked list
 * is marked MXHave in the list's detail table, and its order is marked ALLMXHave once no line of
 * it is left unpicked; moving a line back clears both marks. The 设置/保存 button's caption doubles as
 * its edit state.
 */
#include "core/orderlist/ScanSPCode.h"

#include <algorithm>

#include "core/datamodule/DataM.h"
#include "core/orderlist/SearFormState.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "platform/text/FormatFloat.h"
#include "platform/files/IniFiles.h"
#include "platform/text/IntegerText.h"
#include "platform/ports/NoticePorts.h"
#include "platform/ports/ProgressPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

constexpr const char* kSection = "SCANSPCODE";
// Fields copied between the list's detail table and both in-memory lists; DefineLineList gives
// each list these same five.
constexpr const char* kLineFields[] = {"ID", "BH", "SPBM", "HWName", "SL"};

void DefineLineList(TMemoryDataSet& list) {
  list.FieldDefs().Add("ID", ftInteger);
  list.FieldDefs().Add("BH", ftInteger);
  list.FieldDefs().Add("SPBM", ftString, 50);
  list.FieldDefs().Add("HWName", ftString, 200);
  list.FieldDefs().Add("SL", ftFloat);
}

void CopyLine(TDataSet& from, TMemoryDataSet& to) {
  to.Append();
  for (const char* f : kLineFields) to.FieldByName(f).SetValue(from.FieldByName(f).Value());
  to.Post();
}

// Whether every line of the current master row of lines is picked (a line
// without a value counts as not picked).
bool AllPicked(TDataSet& lines) {
  // Zero lines leave all true, so an order with no lines counts as fully picked.
  TField& have = lines.FieldByName("MXHave");
  const std::vector<TField*> fields{&have};
  bool all = true;
  lines.PeekRecords(1, lines.RecordCount(), [&](int) { all = all && !have.IsNull() && have.AsBoolean(); }, &fields);
  return all;
}

void PutBool(TDataSet& table, const char* field, bool value) {
  table.Edit();
  table.FieldByName(field).SetAsBoolean(value);
  table.Post();
}

std::string LineText(TDataSet& line) {
  return line.FieldByName("SPBM").AsString() + "(" + line.FieldByName("HWName").AsString() +
         ")--数量:" + line.FieldByName("SL").AsString();
}

}  // namespace

std::string SubCode(std::string_view code, std::string_view start, std::string_view end) {
  if (start == "0" && end == "0") return std::string(code);
  // A start of 0 or below is raised to 1, and a start beyond the code gives empty. Example: for
  // code AB12345, start 3 and end 5 give 123; start 0 and end 4 give AB12; start 6 and end 20 give
  // 45.
  const int s = std::max(1, StrToIntDef(start, 1));
  const int e = StrToIntDef(end, 1);
  if (e < s || size_t(s) > code.size()) return {};
  return std::string(code.substr(size_t(s - 1), size_t(e - s + 1)));
}

TScanSPCodeFormState::TScanSPCodeFormState(TSearFormState& list) : TFormState("TScanSPCodeForm"), list_(list) {
  SetCaption("扫描商品编码进行配货");
  SetScanGZBtn.SetCaption(kSetCaption);
  CB1.SetCaption("所有相同商品编码的全部加入至已配货商品列表");
  CloseBtn.SetCaption("退出");
  SEdit.SetEnabled(false);
  EEdit.SetEnabled(false);
  SetOnClick("SetScanGZBtn", [this] { SetScanGZBtnClick(); });
  SetOnClick("AddYBtn", [this] { AddYBtnClick(); });
  SetOnClick("DelYBtn", [this] { DelYBtnClick(); });
  SetOnClick("CloseBtn", [this] { SetModalResult(mrCancel); });
  DefineLineList(SPCodeNQ);
  DefineLineList(SPCodeYQ);
  DSSPCodeN.SetDataSet(&SPCodeNQ);
  DSSPCodeY.SetDataSet(&SPCodeYQ);
  BuildGrid(NGrid, DSSPCodeN);
  BuildGrid(YGrid, DSSPCodeY);
  // Create: the compare range as saved.
  const TIniFile ini(list_.DataModule().Program().ExePath + kSettingsFile);
  SEdit.SetText(ini.ReadString(kSection, "SWZ", "0"));
  EEdit.SetText(ini.ReadString(kSection, "EWZ", "0"));
  XXLab.SetCaption("");
  list_.DataModule().Windows().ScanSPCodeForm = this;
}

TScanSPCodeFormState::~TScanSPCodeFormState() {
  NGrid.SetDataSource(nullptr);
  YGrid.SetDataSource(nullptr);
  if (list_.DataModule().Windows().ScanSPCodeForm == this) list_.DataModule().Windows().ScanSPCodeForm = nullptr;
}

// Both lists get the same read-only layout, and their footers count the lines and sum 数量 as rows
// move.
void TScanSPCodeFormState::BuildGrid(TDBGridState& grid, TDataSource& source) {
  grid.EditLayout([](TGridLayout& layout) {
    TGridColumn& code = layout.AddColumn("SPBM", "商品编码", 110);
    code.Footer.ValueType = TFooterValueType::Count;
    code.Footer.DisplayFormat = "合计:0 条";
    layout.AddColumn("HWName", "商品名称", 220);
    layout.AddColumn("SL", "数量", 60).Footer.ValueType = TFooterValueType::Sum;
    layout.FooterRowCount = 1;
    layout.FooterColor = clYellow;
    layout.RowSelect = true;
    layout.ReadOnly = true;
    // Two lists side by side: every column, 数量 included, within the window.
    layout.FitToWidth = true;
  });
  grid.SetDataSource(&source);
  grid.SetLiveFooters(true);
}

void TScanSPCodeFormState::FormShow() {
  // Both lists are created before the list's tables are checked, so closed tables leave them open
  // and empty rather than closed.
  SPCodeNQ.CreateDataSet();
  SPCodeYQ.CreateDataSet();
  TKelpTable& orders = list_.ScanSPMQ;
  TKelpTable& lines = list_.ScanSPDQ;
  if (!orders.Active() || !lines.Active()) return;
  ProgressPort& progress = Progress();
  progress.ShowProgress("正在加载订单数据", orders.RecordCount());
  // Declared before resume, so on leaving the grids resume first and the progress hides last.
  ScopeExit hide([&progress] { progress.HideProgress(); });
  NGrid.BeginUpdate();
  YGrid.BeginUpdate();
  ScopeExit resume([this] {
    NGrid.EndUpdate();
    YGrid.EndUpdate();
  });
  int done = 0;
  for (orders.First(); !orders.Eof(); orders.Next()) {
    TField& have = lines.FieldByName("MXHave");
    // Each line the detail table shows for the current order goes to the picked list when its
    // MXHave is true, else to the unpicked one.
    for (lines.First(); !lines.Eof(); lines.Next()) CopyLine(lines, have.AsBoolean() ? SPCodeYQ : SPCodeNQ);
    progress.UpdateProgress(++done);
  }
  orders.First();
  SPCodeNQ.First();
  SPCodeYQ.First();
}

void TScanSPCodeFormState::FormClose() {
  SPCodeNQ.Close();
  SPCodeYQ.Close();
}

// A first click unlocks SEdit and EEdit and turns the caption to 保存. The next click locks them,
// turns the caption back and writes both positions; text that reads as no number, such as an empty
// edit, is saved as 1.
void TScanSPCodeFormState::SetScanGZBtnClick() {
  if (SetScanGZBtn.Caption() == kSetCaption) {
    SEdit.SetEnabled(true);
    EEdit.SetEnabled(true);
    SetScanGZBtn.SetCaption(kSaveCaption);
    return;
  }
  SetScanGZBtn.SetCaption(kSetCaption);
  SEdit.SetEnabled(false);
  EEdit.SetEnabled(false);
  TIniFile ini(list_.DataModule().Program().ExePath + kSettingsFile);
  ini.WriteStrings({{kSection, "SWZ", std::to_string(StrToIntDef(SEdit.Text(), 1))},
                    {kSection, "EWZ", std::to_string(StrToIntDef(EEdit.Text(), 1))}});
}

void TScanSPCodeFormState::SKDDHEditEnter() {
  // Moving from the range edits to the scan field therefore ends editing and writes the positions,
  // as a 保存 click would.
  if (SetScanGZBtn.Caption() == kSaveCaption) SetScanGZBtnClick();
}

bool TScanSPCodeFormState::RangeEditKeyPress(char32_t key) { return (key >= U'0' && key <= U'9') || key == U'\b'; }

// Both finders leave the list's table on the found row, which the following PutBool edits; a
// closed table gives false.
bool TScanSPCodeFormState::FindOrder(int32_t bh) {
  return list_.ScanSPMQ.Active() && list_.ScanSPMQ.Locate("BH", Variant(bh), 0);
}

bool TScanSPCodeFormState::FindLine(int32_t id) {
  return list_.ScanSPDQ.Active() && list_.ScanSPDQ.Locate("ID", Variant(id), 0);
}

void TScanSPCodeFormState::PickCurrentLine(const std::string& message) {
  // The order and its line may have gone from the list's tables: the line
  // still moves, the tables stay as they are.
  if (FindOrder(SPCodeNQ.FieldByName("BH").AsInteger())) {
    TKelpTable& lines = list_.ScanSPDQ;
    if (FindLine(SPCodeNQ.FieldByName("ID").AsInteger())) PutBool(lines, "MXHave", true);
    // Checked after the line is marked, so picking an order's last unpicked line sets ALLMXHave.
    if (AllPicked(lines)) PutBool(list_.ScanSPMQ, "ALLMXHave", true);
  }
  XXLab.SetCaption(message + LineText(SPCodeNQ));
  // Copied before the caller deletes the row, since CopyLine reads SPCodeNQ's current row.
  CopyLine(SPCodeNQ, SPCodeYQ);
}

// Example: with positions 3 and 5, a scan of AB12345 compares 123, which matches a line whose code
// is X1234.
void TScanSPCodeFormState::Scan() {
  const std::string part = GetSubCode(Trim(SKDDHEdit.Text()));
  // The entry is emptied on every return, ready for the next scan.
  ScopeExit empty([this] { SKDDHEdit.SetText(""); });
  if (part.empty()) return;
  // The scanned part is matched as a literal piece of the code, compared as
  // the in-memory filter's LIKE compares (with case): built into a filter
  // text, a quote would break it and "%" or "_" would match anything.
  TField& code = SPCodeNQ.FieldByName("SPBM");
  TField& id = SPCodeNQ.FieldByName("ID");
  const std::vector<TField*> fields{&code, &id};
  const auto matches = [&] { return code.AsString().find(part) != std::string::npos; };
  if (!CB1.Checked()) {
    // The first matching line only: the search ends there, and the line is
    // taken where it was found.
    const int at = SPCodeNQ.FindPeekRecord(1, SPCodeNQ.RecordCount(), [&](int) { return matches(); }, &fields);
    if (at == 0) {
      NoMatchingCode();
      return;
    }
    SPCodeNQ.SetRecNo(at);
    PickCurrentLine("匹配商品编码:");
    SPCodeNQ.Delete();
    PlaySound("OKWAV");
    return;
  }
  // The ids are gathered in one pass and each line is found again by ID, since every move deletes
  // a row and shifts the record numbers.
  std::vector<int32_t> ids;
  SPCodeNQ.PeekRecords(1, SPCodeNQ.RecordCount(), [&](int) {
    if (matches()) ids.push_back(id.AsInteger());
  }, &fields);
  if (ids.empty()) {
    NoMatchingCode();
    return;
  }
  // Many lines move: the grids follow once at the end.
  NGrid.BeginUpdate();
  YGrid.BeginUpdate();
  ScopeExit resume([this] {
    NGrid.EndUpdate();
    YGrid.EndUpdate();
  });
  for (int32_t lineId : ids) {
    if (!SPCodeNQ.Locate("ID", Variant(lineId), 0)) continue;
    PickCurrentLine("匹配商品编码:");
    SPCodeNQ.Delete();
  }
  PlaySound("OKWAV");
}

void TScanSPCodeFormState::NoMatchingCode() {
  ShowMsg("未找到相匹配的商品编码");
  PlaySound("NOWAV");
}

void TScanSPCodeFormState::AddYBtnClick() {
  if (!SPCodeNQ.Active() || SPCodeNQ.IsEmpty()) return;
  PickCurrentLine("商品编码:");
  SPCodeNQ.Delete();
}

// ALLMXHave is cleared whenever the order is found, even when its line is not.
void TScanSPCodeFormState::DelYBtnClick() {
  if (!SPCodeYQ.Active() || SPCodeYQ.IsEmpty()) return;
  if (FindOrder(SPCodeYQ.FieldByName("BH").AsInteger())) {
    if (FindLine(SPCodeYQ.FieldByName("ID").AsInteger())) PutBool(list_.ScanSPDQ, "MXHave", false);
    PutBool(list_.ScanSPMQ, "ALLMXHave", false);
  }
  CopyLine(SPCodeYQ, SPCodeNQ);
  SPCodeYQ.Delete();
}

void TScanSPCodeFormState::HeaderDblClick() { PlaySound("NOWAV"); }

}  // namespace quillo
