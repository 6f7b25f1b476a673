// The pieces every import run shares: the order tables, the contents line
// of an imported line, the line numbers and the common end.
#include "core/datamodule/DataM.h"
#include "core/schema/DatabasePassword.h"
#include "core/state/MainFormState.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/import/DataInForm.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/TextLines.h"

namespace quillo {

bool TDataInFormState::OpenOrderTables() {
  const std::string db = dm_.DatabasePath();
  if (!dm_.OpenTable(MTempQ, db, "fhm", "", "BH", false) || !dm_.OpenTable(DTempQ, db, "fhd", "", "", false)) {
    CloseTables();
    return false;
  }
  dm_.OpenTable(dm_.SPJCQ, db, "sptable", "", "ID", false);
  known_.Build(MTempQ);
  receivers_.Clear();
  lastLineNo_.clear();
  return true;
}

void TDataInFormState::CloseTables() {
  for (TKelpTable* table : {&MTempQ, &DTempQ, &EmptyMQ, &EmptyDQ, &dm_.SPJCQ}) {
    try {
      table->Close();
    } catch (const EDatabaseError&) {
      // A table that cannot be closed cleanly is left to the session.
    }
  }
}

void TDataInFormState::GotoOrder(int32_t bh) {
  if (MTempQ.FieldByName("BH").AsInteger() == bh && !MTempQ.IsEmpty()) return;
  if (!MTempQ.Locate("BH", Variant(bh), 0))
    throw EDatabaseError("the order " + std::to_string(bh) + " is gone");
}

int32_t TDataInFormState::NextLineNo(int32_t bh) { return ++lastLineNo_[bh]; }

std::string TDataInFormState::ContentsLine(TDataSet& line) {
  std::string text;
  const std::string name = line.FieldByName("HWName").AsString();
  if (main_.IECCB11.Checked()) text = dm_.GetSPJC(RemoveAll(name, " "), main_.IECCB5.Checked());
  if (main_.IECCB13.Checked())
    text = "[" + line.FieldByName("SPBM").AsString() + "]" + dm_.GetSPBM(name) + text;
  // A line without attributes adds nothing, not an empty "[]".
  const std::string attributes = line.FieldByName("SPATT").AsString();
  if (main_.IECCB7.Checked() && !Trim(attributes).empty()) text += " [" + attributes + "]";
  if (main_.IECCB4.Checked()) text += " (" + line.FieldByName("SL").AsString() + main_.NJDWEdit.Text() + ")";
  return text;
}

std::string TDataInFormState::WithContentsLine(const std::string& contents, const std::string& line) {
  std::vector<std::string> lines = SplitLines(Trim(contents));
  lines.push_back(line);
  return JoinLines(lines);
}

void TDataInFormState::AddContentsLine(TDataSet& line) {
  const std::string text = ContentsLine(line);
  MTempQ.Edit();
  TField& goods = MTempQ.FieldByName("SSPName");
  goods.SetAsString(WithContentsLine(goods.AsString(), text));
  MTempQ.Post();
}

void TDataInFormState::CommonEnd(TMemoState& log) {
  if (PackBox.Checked()) {
    log.Lines().Add("请稍等，正在整理数据...");
    TKelpDatabase& db = dm_.KelpDatabase;
    try {
      db.Close();
      db.SetFileName(dm_.DatabasePath());
      db.SetPassword(FixedDatabasePassword());
      db.Open();
      db.Compact();
      db.Close();
    } catch (const EDatabaseError&) {
      // The import itself is done; a database that cannot be compacted now
      // (another window holds it) is compacted another time.
      db.Close();
    }
  }
  log.Lines().Add("=====================");
  log.Lines().Add("共导入数据:" + std::to_string(imported_) + "条;未导入数据:" + std::to_string(skipped_) + "条");
  ShowMsg("导入成功");
}

}  // namespace quillo
