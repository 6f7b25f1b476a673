/*
 * Manages the product short-name table. The constructor builds the grid layout, the navigator and
 * the pop-up menu, registers the grid with the layout storage and calls FormCreate. FormCreate
 * sets the layout file, sets SPJCQ's filter options, opens the table, restores the layout and
 * registers the window. The buttons filter by title, delete the shown rows or explain how rows
 * arrive. The menu edits single cells, exports, fills blank short names from a pattern and opens
 * the column dialog; FormClose saves the layout and closes SPJCQ.
 */
#include "core/windows/base_spjc.h"

#include "core/state/ProgramNavigator.h"
#include "core/text/RegexFunctions.h"
#include "core/text/qmvfun.h"
#include "core/windows/setgrid.h"
#include "dbengine/filter/QuoteFilterText.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/files/DatabaseError.h"
#include "platform/ports/DialogPort.h"
#include "platform/ports/FileDialogPort.h"
#include "platform/data/GridExport.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextBlanks.h"

namespace quillo {

Tbase_spjcFormState::Tbase_spjcFormState(TDataModule1& dm) : TFormState("Tbase_spjcForm"), dm_(dm) {
  SetCaption(kSpjcCaption);
  HeaderLabel.SetCaption("基础资料-商品简称定义");
  HintLabel.SetCaption("提示：商品标题名称与之相对应的商品简称。如果采集时未找到相应的商品简称时仍采用全称。");
  HintLabel2.SetCaption("如果您更改了宝贝标题后，请一定要重新采集，以同步商品简称对照表。");
  SetBtn.SetCaption("自动采集");
  KeyLabel.SetCaption("模糊搜索：");
  SearBitBtn.SetCaption("查询商品");
  DelAllBtn.SetCaption("删除所有");
  CloseBtn.SetCaption("退出");
  SetOnClick("SetBtn", [this] { SetBtnClick(); });
  SetOnClick("SearBitBtn", [this] { SearBitBtnClick(); });
  SetOnClick("DelAllBtn", [this] { DelAllBtnClick(); });
  SetOnClick("CloseBtn", [this] { CloseBtnClick(); });
  DBGridEh1.EditLayout([](TGridLayout& layout) {
    TGridColumn& title = layout.AddColumn("SPName", "商品标题(宝贝标题)", 420);
    title.Footer.ValueType = TFooterValueType::Count;
    title.Footer.DisplayFormat = "合计:0 条商品";
    layout.AddColumn("SPBM", "商家编码", 120);
    layout.AddColumn("SPJC", "对应商品简称", 180);
    layout.FitToWidth = true;
    layout.TitleButtons = true;
    layout.RowHighlight = true;
    layout.FooterRowCount = 1;
    layout.FooterColor = clYellow;
  });
  DBGridEh1.SetDataSource(&dm_.DSSPJC);
  DBGridEh1.SetLiveFooters(true);
  SetUpProgramNavigator(DBNavPlus1, &dm_.DSSPJC, {nbInsert, nbDelete, nbPost});
  DBNavPlus1.BeforeAction = [this](TNavigateBtn button) { DBNavPlus1BeforeAction(button); };
  // Appends one pop-up item; items without a shortcut get an empty string.
  const auto add = [this](const char* name, const char* caption, std::function<void()> click,
                          const char* shortCut = "") {
    GridPop.emplace_back(name, caption);
    GridPop.back().OnClick = std::move(click);
    GridPop.back().ShortCut = shortCut;
  };
  add("CutItem", "剪切", [this] { CutCell(); }, "Ctrl+X");
  add("CopyItem", "复制", [this] { CopyCell(); }, "Ctrl+C");
  add("PasteItem", "粘贴", [this] { PasteCell(); }, "Ctrl+V");
  add("N3", "导出为Excel", [this] { ExportClick(); });
  add("N4", "标题选配商品简称", [this] { N4Click(); });
  add("N5", "表格配置", [this] { GridSetupClick(); });
  // The grid is registered before FormCreate, so that the Restore there finds it.
  PropStorageEh1.AddGrid(DBGridEh1);
  FormCreate();
}

Tbase_spjcFormState::~Tbase_spjcFormState() {
  if (dm_.Windows().base_spjcForm == this) dm_.Windows().base_spjcForm = nullptr;
}

void Tbase_spjcFormState::FormCreate() {
  // The layout file name is kSpjcLayoutFile appended to the program's ExePath.
  PropStorageEh1.SetFileName(dm_.Program().ExePath + kSpjcLayoutFile);
  // Makes the keyword filter match titles regardless of letter case.
  dm_.SPJCQ.SetFilterOptions(foCaseInsensitive);
  dm_.OpenTable(dm_.SPJCQ, dm_.DatabasePath(), "sptable", "", "ID", true);
  PropStorageEh1.Restore();
  dm_.Windows().base_spjcForm = this;
}

void Tbase_spjcFormState::FormClose() {
  // The ScopeExit closes SPJCQ even when saving the layout throws.
  ScopeExit close([this] { dm_.SPJCQ.Close(); });
  PropStorageEh1.Save();
}

void Tbase_spjcFormState::SetBtnClick() {
  ShowMsg(
      "商品简称对照表由采集自动填充：\n"
      "1. 保持本窗口打开，在网店后台的“出售中的宝贝”页面上点右键采集，页面上的宝贝标题和商家编码即加入本表"
      "（本窗口关闭时无法完成这种采集）；\n"
      "2. 或在软件的采集浏览器窗口中批量采集出售中的宝贝。\n"
      "采集后请在“对应商品简称”一栏填入简称，或用右键菜单的“标题选配商品简称”按表达式批量填入。");
}

void Tbase_spjcFormState::SearBitBtnClick() {
  const std::string keyword(TrimBlanks(KeyEdit.Text()));
  TKelpTable& q = dm_.SPJCQ;
  if (!q.Active()) return;
  // The keyword is trimmed first, so a blank keyword sets an empty filter and every row shows;
  // otherwise only titles containing the keyword stay.
  q.SetFilter(keyword.empty() ? std::string() : LikeContains("SPName", keyword));
  q.SetFiltered(true);
  q.First();
  // The footer count is recalculated, so it reports the rows the filter leaves.
  DBGridEh1.RecalcFooters();
}

bool Tbase_spjcFormState::KeyEditKeyPress(char key) {
  // Only Enter ('\r') searches and is consumed; every other key passes through untouched.
  if (key != '\r') return false;
  SearBitBtnClick();
  return true;
}

void Tbase_spjcFormState::DelAllBtnClick() {
  TKelpTable& q = dm_.SPJCQ;
  // Nothing happens on a closed or empty table.
  if (!q.Active() || q.IsEmpty()) return;
  if (!AskOK("是否删除所有当前表格中所显示的商品标题记录")) return;
  DBGridEh1.BeginUpdate();
  ScopeExit follow([this] { DBGridEh1.EndUpdate(); });
  // Each Delete removes the current record of the filtered set, so the loop ends when no shown row
  // is left and rows hidden by the filter stay. The update bracket ends even if a delete throws.
  for (q.First(); !q.IsEmpty();) q.Delete();
}

void Tbase_spjcFormState::DBNavPlus1BeforeAction(TNavigateBtn button) {
  if (button != nbDelete) return;
  TKelpTable& q = dm_.SPJCQ;
  // Declining calls Abort, which stops the navigator's delete before it happens.
  if (!AskOK("是否删除“" + q.FieldByName("SPName").AsString() + "”资料")) Abort();
}

TField* Tbase_spjcFormState::CurrentField() const {
  TKelpTable& q = dm_.SPJCQ;
  const int column = DBGridEh1.SelectedIndex();
  // No selected column (-1), an index past the layout or a closed table gives null.
  if (!q.Active() || column < 0 || column >= int(DBGridEh1.Layout().Columns.size())) return nullptr;
  // FindField also yields null when the column's field is not in the table.
  return q.FindField(DBGridEh1.Layout().Columns[size_t(column)].FieldName);
}

void Tbase_spjcFormState::CopyCell() { DBGridEh1.CopyCurrentCell(); }

void Tbase_spjcFormState::CutCell() {
  TField* field = CurrentField();
  // The cell is copied, then blanked; the record stays in edit state until it is posted.
  if (!field || dm_.SPJCQ.IsEmpty()) return;
  DBGridEh1.CopyCurrentCell();
  dm_.SPJCQ.Edit();
  field->SetAsString("");
}

void Tbase_spjcFormState::PasteCell() {
  TField* field = CurrentField();
  if (!field) return;
  const std::string text = Clipboard().AsText();
  // On an empty table the clipboard is read but nothing is written.
  if (dm_.SPJCQ.IsEmpty()) return;
  dm_.SPJCQ.Edit();
  field->SetAsString(text);
}

void Tbase_spjcFormState::ExportClick() {
  TFileDialog dialog;
  dialog.filter = kXlsxFileFilter;
  dialog.defaultExt = "xlsx";
  if (!ExecuteSaveDialog(dialog)) return;
  TKelpTable& q = dm_.SPJCQ;
  // A pending edit or insert is posted first, so the export includes it.
  if (q.State() == dsEdit || q.State() == dsInsert) q.Post();
  ExportGridToXlsx(q, DBGridEh1.Layout(), WithXlsxExtension(dialog.fileName));
  ShowMsg("XLS文档保存成功");
}

void Tbase_spjcFormState::N4Click() {
  std::string pattern;
  // Cancelling the prompt or entering nothing changes no row.
  if (!InputText("输入匹配符", "匹配表达式：", false, pattern) || pattern.empty()) return;
  TKelpTable& q = dm_.SPJCQ;
  if (!q.Active()) return;
  if (q.State() == dsEdit || q.State() == dsInsert) q.Post();
  // Every short name is worked out first: a pattern that does not compile
  // stops the run before anything is written.
  std::vector<std::pair<int32_t, std::string>> found;
  TField& id = q.FieldByName("ID");
  TField& title = q.FieldByName("SPName");
  TField& shortName = q.FieldByName("SPJC");
  const std::vector<TField*> fields{&id, &title, &shortName};
  try {
    // Only ID, SPName and SPJC are read for each record. Rows with a non-blank short name are
    // skipped; the rest get the trimmed result of MatStr applied to the trimmed title.
    q.PeekRecords(1, q.RecordCount(), [&](int) {
      if (!TrimBlanks(shortName.AsString()).empty()) return;
      found.emplace_back(id.AsInteger(),
                         std::string(TrimBlanks(MatStr(TrimBlanks(title.AsString()), pattern, 0))));
    }, &fields);
  } catch (const ERegExError& error) {
    ShowMsg(std::string("匹配表达式有误，未更改任何简称：") + error.what());
    return;
  }
  DBGridEh1.BeginUpdate();
  ScopeExit follow([this] { DBGridEh1.EndUpdate(); });
  // Writes go back by ID, with one Edit and Post per row; an ID that Locate no longer finds is
  // skipped.
  for (const auto& [key, value] : found) {
    if (!q.Locate("ID", Variant(key), 0)) continue;
    q.Edit();
    shortName.SetAsString(value);
    q.Post();
  }
  // Locate may have moved the cursor, so the view returns to the first row.
  q.First();
  ShowMsg("简称匹配完成");
}

// Opens the column dialog for this grid; on OK its rows are applied to the grid's layout.
void Tbase_spjcFormState::GridSetupClick() { SetDbGrid(DBGridEh1); }

void ShowBaseSpjcForm(TDataModule1& dm) {
  // The window lives on the stack, so its destructor clears the registration once the modal loop
  // returns.
  Tbase_spjcFormState form(dm);
  ShowModal(form);
}

}  // namespace quillo
