// The column rules of tab 1: chosen, made, edited row by row and saved to
// the rule file.
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/import/DataInForm.h"
#include "platform/files/IniFiles.h"

namespace quillo {

namespace {
// The middle column of each rule row in GZList is display only. RuleRows reads the target from the
// second sub-item.
constexpr const char* kArrow = "-->";
}

// GZList is the only store of the rule being edited until GZSaveBtnClick writes it. Each row's
// caption is the sheet column and sub-item 1 is the target caption.
std::vector<TImportRuleRow> TDataInFormState::RuleRows() const {
  std::vector<TImportRuleRow> rows;
  for (int i = 0; i < GZList.Count(); ++i)
    rows.push_back({GZList.Items()[size_t(i)].Caption, GZList.SubItem(i, 1)});
  return rows;
}

// The list is rebuilt from scratch. A selected value of -1 leaves no row selected.
void TDataInFormState::SetRuleRows(const std::vector<TImportRuleRow>& rows, int selected) {
  GZList.Clear();
  for (const TImportRuleRow& row : rows) GZList.AddItem({false, row.Column, {kArrow, row.Target}});
  GZList.SetItemIndex(selected);
}

// A name absent from the rule section reads as empty text, and that text is decoded like any
// other.
void TDataInFormState::LoadRule(const std::string& name) {
  SetRuleRows(DecodeRuleRows(TIniFile(RulePath()).ReadString(kImportRuleSection, name, "")), -1);
}

void TDataInFormState::GZNameBoxSelect() {
  if (GZNameBox.ItemIndex() < 0) return;
  LoadRule(GZNameBox.Text());
}

// Returns false on a cancelled input, on a name that is blank after trimming, or on a name
// GZNameBox already holds. In every one of those cases name is left untouched.
bool TDataInFormState::AskNewRuleName(std::string& name) {
  std::string typed;
  if (!InputText("输入匹配规则名称", "如：规则一", false, typed)) return false;
  typed = Trim(typed);
  if (typed.empty()) return false;
  if (GZNameBox.IndexOf(typed) >= 0) {
    ShowMsg("已经存在该规则名称,请重新输入");
    return false;
  }
  name = typed;
  return true;
}

// The empty entry is written first so the name exists in the rule file. On a write error GZNameBox
// is left as it was.
void TDataInFormState::GZAddBtnClick() {
  std::string name;
  if (!AskNewRuleName(name)) return;
  try {
    TIniFile(RulePath()).WriteString(kImportRuleSection, name, "");
  } catch (const EIniFileException& e) {
    ShowMsg(e.what());
    return;
  }
  GZNameBox.AddItem(name);
  GZNameBox.SetItemIndex(GZNameBox.IndexOf(name));
  LoadRule(name);
}

// With no rule chosen, a new name is asked for and put into GZNameBox before the file is written.
void TDataInFormState::GZSaveBtnClick() {
  std::string name = GZNameBox.Text();
  if (name.empty()) {
    if (!AskNewRuleName(name)) return;
    GZNameBox.AddItem(name);
    GZNameBox.SetItemIndex(GZNameBox.IndexOf(name));
  }
  try {
    TIniFile(RulePath()).WriteString(kImportRuleSection, name, EncodeRuleRows(RuleRows()));
  } catch (const EIniFileException& e) {
    ShowMsg(e.what());
    return;
  }
  ShowMsg("保存成功");
}

// A column and target pair already in the list is only selected, not added again, so rule rows
// stay unique.
void TDataInFormState::AddGZBtnClick() {
  if (XLSFieldBox.ItemIndex() < 0) {
    ShowMsg("请选择XLS文件列名");
    return;
  }
  if (SysFieldBox.ItemIndex() < 0) {
    ShowMsg("请选择目标字段");
    return;
  }
  if (GZNameBox.Text().empty()) {
    ShowMsg("请点击新建规则按钮创建规则");
    return;
  }
  const TImportRuleRow row{XLSFieldBox.Items()[size_t(XLSFieldBox.ItemIndex())].Caption,
                           SysFieldBox.Items()[size_t(SysFieldBox.ItemIndex())].Caption};
  std::vector<TImportRuleRow> rows = RuleRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == row) {
      GZList.SetItemIndex(int(i));
      return;
    }
  }
  rows.push_back(row);
  SetRuleRows(rows, int(rows.size()) - 1);
}

// If the new pair equals any existing row, including the selected one, that row is selected and
// nothing is replaced.
void TDataInFormState::UPGZBtnClick() {
  const int selected = GZList.ItemIndex();
  if (selected < 0) return;
  if (XLSFieldBox.ItemIndex() < 0) {
    ShowMsg("请选择EXCEL文件列名");
    return;
  }
  if (SysFieldBox.ItemIndex() < 0) {
    ShowMsg("请选择目标字段");
    return;
  }
  const TImportRuleRow row{XLSFieldBox.Items()[size_t(XLSFieldBox.ItemIndex())].Caption,
                           SysFieldBox.Items()[size_t(SysFieldBox.ItemIndex())].Caption};
  std::vector<TImportRuleRow> rows = RuleRows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == row) {
      GZList.SetItemIndex(int(i));
      return;
    }
  }
  rows[size_t(selected)] = row;
  SetRuleRows(rows, selected);
}

// Selection stays at the same index, which is the row that moved up, or falls back to the last
// row. Example: with 3 rows, deleting index 2 leaves 2 rows and selects index 1. Deleting the only
// row selects -1.
void TDataInFormState::DelGZBtnClick() {
  const int selected = GZList.ItemIndex();
  if (selected < 0) return;
  std::vector<TImportRuleRow> rows = RuleRows();
  rows.erase(rows.begin() + selected);
  SetRuleRows(rows, selected < int(rows.size()) ? selected : int(rows.size()) - 1);
}

// The index is set before the range check, so a press outside the rows clears the selection. Each
// field list then selects its first item with the matching caption, or -1 when there is none.
void TDataInFormState::GZListMouseDown(int row) {
  GZList.SetItemIndex(row);
  if (row < 0 || row >= GZList.Count()) return;
  const std::vector<TImportRuleRow> rows = RuleRows();
  const TImportRuleRow& rule = rows[size_t(row)];
  auto select = [](TListViewState& list, const std::string& caption) {
    int found = -1;
    for (int i = 0; i < list.Count() && found < 0; ++i)
      if (list.Items()[size_t(i)].Caption == caption) found = i;
    list.SetItemIndex(found);
  };
  select(XLSFieldBox, rule.Column);
  select(SysFieldBox, rule.Target);
}

}  // namespace quillo
