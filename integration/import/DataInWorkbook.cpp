// Tab 1: any workbook, its columns mapped to order and line fields by the
// rule chosen in GZNameBox. A row without name and address is a further
// line of the order above it.
#include <map>
#include <vector>

#include "core/datamodule/DataM.h"
#include "core/text/RegexFunctions.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/import/DataInForm.h"
#include "platform/text/ConvertError.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/DateTime.h"
#include "platform/files/IniFiles.h"
#include "platform/text/TextLines.h"
#include "platform/files/Workbook.h"

namespace quillo {

namespace {

// These are the target fields that go to fhd lines. Both ends carry ';' so a search for ";SL;"
// cannot match inside another field name.
constexpr std::string_view kLineFields = ";HWName;SL;DJ;YHJE;JE;SPATT;SPACKAGE;SPBM;";
// A contents line that ends in a count ("帽子[2]") becomes a line of its own.
constexpr const char* kCountEnding = "\\[\\d{1,}\\]$";

// A target field paired with the sheet column found for it in header row 0.
struct TMapped {
  std::string Field;
  int Column;
};

// Drops one leading "'" or "?" and one trailing "?" (marks some exporters
// put before long numbers and after cut-off texts).
std::string DropMarks(std::string text) {
  // Only one character is dropped from each end, so "''5" becomes "'5". HeadValue later removes
  // every remaining "'".
  if (!text.empty() && (text.front() == '\'' || text.front() == '?')) text.erase(0, 1);
  if (!text.empty() && text.back() == '?') text.pop_back();
  return text;
}

std::string WithoutLineBreaks(std::string_view text) { return RemoveAll(RemoveAll(text, "\r"), "\n"); }

// A head field's cell as it is stored.
std::string HeadValue(const std::string& field, const std::string& cell) {
  // Every head value is trimmed, loses line breaks and loses every "'". SJE also loses "元", so
  // "12.5元" becomes "12.5". SAddress keeps its text but turns each "," and "，" into a space.
  std::string value = Trim(cell);
  if (!value.empty()) value = RemoveAll(DropMarks(value), "'");
  if (field == "SJE") return RemoveAll(RemoveAll(WithoutLineBreaks(value), "'"), "元");
  if (field == "SAddress") {
    value = WithoutLineBreaks(value);
    for (const char* comma : {",", "，"}) {
      for (size_t at = value.find(comma); at != std::string::npos; at = value.find(comma, at + 1))
        value.replace(at, std::string_view(comma).size(), " ");
    }
    return value;
  }
  return RemoveAll(WithoutLineBreaks(value), "'");
}

}  // namespace

// The run checks its inputs, maps the rules onto the sheet's columns, then reads sheet rows
// 1..LastRow. Each row becomes a new order, a further line of the current order, a merge into an
// earlier order of this run, or a skip.
bool TDataInFormState::ImportWorkbook() {
  // 1. what the run needs
  if (BFileEdit.Text().empty()) {
    ShowMsg("请选择需要导入的XLS文件");
    return false;
  }
  if (ETableBox.ItemIndex() < 0) {
    ShowMsg("请选择XLS文件的工作表");
    return false;
  }
  if (GZNameBox.Text().empty()) {
    ShowMsg("请选择匹配规则或新建一个导入规则");
    return false;
  }
  const std::vector<TImportRuleRow> rules = RuleRows();
  if (rules.empty()) {
    ShowMsg("请先设置好导入规则");
    return false;
  }
  // The workbook is opened lazily and reused while workbook_ holds it.
  if (!workbook_ && !OpenWorkbook()) return false;
  // The sheet is taken at ETableBox's index.
  const TWorksheet& sheet = workbook_->Sheet(ETableBox.ItemIndex());
  // 2. the rule rows against the sheet's columns and the program's fields
  std::vector<TMapped> head, lines;
  int receiverTextColumn = -1;
  // Every rule must find its column in header row 0 and its target caption in SysFieldBox. The
  // first failure selects that rule row and ends the run before any table is opened.
  for (size_t i = 0; i < rules.size(); ++i) {
    int column = -1;
    for (int c = 0; c < sheet.ColumnCount(0) && column < 0; ++c)
      if (sheet.Cell(0, c) == rules[i].Column) column = c;
    if (column < 0) {
      GZList.SetItemIndex(int(i));
      ShowMsg("XLS文档中不存在" + rules[i].Column + "列名,请重新设置规则");
      return false;
    }
    int target = -1;
    for (int t = 0; t < SysFieldBox.Count() && target < 0; ++t)
      if (SysFieldBox.Items()[size_t(t)].Caption == rules[i].Target) target = t;
    if (target < 0) {
      GZList.SetItemIndex(int(i));
      ShowMsg("软件目标字段中不存在" + rules[i].Target + ",请重新设置规则");
      return false;
    }
    // HideSysFieldBox holds each caption's field at the same position.
    const std::string& field = HideSysFieldBox[size_t(target)];
    // Its cell text is handed to GetHtmlToDB for the receiver. If several rules map to it, the
    // last one wins.
    if (field == "TAOBAOTYPE") receiverTextColumn = column;
    else if (kLineFields.find(";" + field + ";") != std::string_view::npos) lines.push_back({field, column});
    else head.push_back({field, column});
  }
  // 3. a receiver and, with lines, their goods name
  auto hasField = [](const std::vector<TMapped>& list, const char* field) {
    for (const TMapped& m : list)
      if (m.Field == field) return true;
    return false;
  };
  // A receiver needs both SName and SAddress mapped, or else a receiver text column.
  if (!(hasField(head, "SName") && hasField(head, "SAddress")) && receiverTextColumn < 0) {
    ShowMsg("匹配规则中必需导入姓名及详细地址,请重新设置规则");
    return false;
  }
  if (!lines.empty() && !hasField(lines, "HWName")) {
    ShowMsg("匹配规则中必需导入商品名称,请重新设置规则");
    return false;
  }
  // 4. the tables
  if (!OpenOrderTables()) {
    ShowMsg("导入XLS文档出错,请查看导入日志!");
    return false;
  }
  // Lines are taken from contents counts only when the DATAIN/XQ setting is true. It defaults to
  // false.
  const bool countLines = TIniFile(SettingsPath()).ReadBool("DATAIN", "XQ", false);
  const bool withOrderDate = hasField(head, "SOrderDate");
  TKelpTable& M = MTempQ;
  TKelpTable& D = DTempQ;
  // Every exit after this point calls ReleaseRuleTables.
  dm_.HoldRuleTables();
  // Row 0 is the header. row lives outside the try so the handlers can log it 1-based: a failure
  // at index 3 is logged as "第4行".
  int row = 1;
  try {
    // A value of 0 means no order has been started yet.
    int32_t current = 0;  // the order the rows go to now
    for (; row <= sheet.LastRow(); ++row) {
      // 5.1 - 5.4 the row as an order
      M.Append();
      M.FieldByName("SJJDate").SetAsDateTime(Date());
      M.FieldByName("DASOURCE").SetAsString("XLS导入");
      // The mapped head fields are set after this, so a field both write keeps the mapped column's
      // value.
      if (receiverTextColumn >= 0) dm_.GetHtmlToDB(M, DropMarks(Trim(sheet.Cell(row, receiverTextColumn))));
      for (const TMapped& m : head) M.FieldByName(m.Field).SetAsString(HeadValue(m.Field, sheet.Cell(row, m.Column)));
      // Today's date is used only when no rule maps SOrderDate.
      if (!withOrderDate) M.FieldByName("SOrderDate").SetAsDateTime(Date());
      M.Post();
      const std::string name = M.FieldByName("SName").AsString();
      const std::string address = M.FieldByName("SAddress").AsString();
      const std::string key = TReceiverMemory::Key(name, address);
      const int32_t remembered = receivers_.Find(key);
      const std::string id = Trim(M.FieldByName("SOrderID").AsString());
      // 5.5 an order stored before
      if (!id.empty() && known_.Contains(id) && remembered == 0) {
        Memo2.Lines().Add("订单号为:" + id + "已经存在,导入取消");
        M.Delete();
        ++skipped_;
        continue;
      }
      std::vector<std::string> contents;
      // A row with neither name nor address adds its lines to current. Before any order exists,
      // the log shows an empty name.
      if (name.empty() && address.empty()) {
        // 5.6 a further line of the order above
        M.Delete();
        std::string currentName;
        if (current != 0) {
          GotoOrder(current);
          currentName = M.FieldByName("SName").AsString();
        }
        Memo2.Lines().Add("姓名为:" + currentName + "的订单合并订单明细");
      } else if (HBChkBox.Checked() && remembered != 0) {
        // 5.7 the same receiver as an order of this run
        const double freight = M.FieldByName("SYF").AsFloat();
        const double pieceCount = M.FieldByName("SJS").AsFloat();
        contents = SplitLines(M.FieldByName("SSPName").AsString());
        M.Delete();
        current = remembered;
        GotoOrder(current);
        M.Edit();
        TField& ids = M.FieldByName("SOrderID");
        // The id is appended once, so ids "A1" plus "B2" become "A1;B2". A repeated "B2" is not
        // added again.
        if (!id.empty() && !IdListContains(ids.AsString(), id)) ids.SetAsString(Trim(ids.AsString()) + ";" + id);
        // Only SYF, SJS and the contents lines are carried over. The deleted row's other fields
        // are lost.
        M.FieldByName("SYF").SetAsFloat(M.FieldByName("SYF").AsFloat() + freight);
        M.FieldByName("SJS").SetAsFloat(M.FieldByName("SJS").AsFloat() + pieceCount);
        std::vector<std::string> goods = SplitLines(Trim(M.FieldByName("SSPName").AsString()));
        goods.insert(goods.end(), contents.begin(), contents.end());
        M.FieldByName("SSPName").SetAsString(JoinLines(goods));
        M.Post();
        Memo2.Lines().Add("姓名为:" + name + "的订单合并订单明细");
      } else {
        // 5.8 a new order
        current = M.FieldByName("BH").AsInteger();
        contents = SplitLines(M.FieldByName("SSPName").AsString());
        // This order's line numbers restart at 1.
        lastLineNo_[current] = 0;
        // Rows missing a name or an address are never remembered, so later rows cannot merge into
        // them.
        if (!name.empty() && !address.empty()) receivers_.Remember(key, current);
        Memo2.Lines().Add("姓名为:" + name + "的订单成功导入");
      }
      // Line rows and merges are counted as imported too.
      ++imported_;
      if (current == 0) continue;  // a line row before any order has nowhere to go
      // 5.9 contents lines with a count
      if (countLines) {
        for (const std::string& line : contents) {
          const std::string ending = MatStr(line, kCountEnding, 0);
          if (ending.empty()) continue;
          const std::string trimmed = Trim(line);
          D.Append();
          D.FieldByName("XH").SetAsInteger(NextLineNo(current));
          D.FieldByName("BH").SetAsInteger(current);
          D.FieldByName("HWName").SetAsString(trimmed.substr(0, trimmed.size() - ending.size()));
          D.FieldByName("SL").SetAsString(ending.substr(1, ending.size() - 2));
          D.Post();
        }
      }
      // 5.10 the row's line fields
      if (!lines.empty()) {
        D.Append();
        D.FieldByName("XH").SetAsInteger(NextLineNo(current));
        D.FieldByName("BH").SetAsInteger(current);
        for (const TMapped& m : lines) {
          std::string value = Trim(sheet.Cell(row, m.Column));
          if (!value.empty() && value.front() == '\'') value.erase(0, 1);
          D.FieldByName(m.Field).SetAsString(value);
        }
        D.Post();
        // AddContentsLine edits whichever fhm row MTempQ is on, so MTempQ is moved to current
        // first.
        GotoOrder(current);
        AddContentsLine(D);
      }
    }
  } catch (const EConvertError& e) {
    Memo2.Lines().Add("导入失败...");
    Memo2.Lines().Add("第" + std::to_string(row + 1) + "行: " + e.what());
    dm_.ReleaseRuleTables();
    CloseTables();
    ShowMsg("导入XLS文档出错,请查看导入日志!");
    return false;
  } catch (const EDatabaseError& e) {
    Memo2.Lines().Add("导入失败...");
    Memo2.Lines().Add("第" + std::to_string(row + 1) + "行: " + e.what());
    dm_.ReleaseRuleTables();
    CloseTables();
    ShowMsg("导入XLS文档出错,请查看导入日志!");
    return false;
  }
  dm_.ReleaseRuleTables();
  CloseTables();
  return true;
}

}  // namespace quillo
