// The data module's dataset events: the shown order's lines written through
// to fhd with the order's goods total, and the checks of the courier,
// product, account and user tables.
#include "core/datamodule/DataM.h"
#include "core/datamodule/OrderRows.h"
#include "core/datamodule/TableCloser.h"
#include "core/text/qmvfun.h"
#include "platform/text/NumberText.h"
#include "platform/ports/ProgressPort.h"

namespace quillo {
namespace {

// A post with the field empty shows the message and stops silently.
void Require(TDataSet& dataSet, const char* field, const char* message) {
  if (!dataSet.FieldByName(field).AsString().empty()) return;
  ShowMsg(message);
  Abort();
}

// A delete asks with the row's name first; Cancel stops it silently.
void AskDelete(TDataSet& dataSet, const char* nameField) {
  if (!AskOK("是否删除“" + dataSet.FieldByName(nameField).AsString() + "”资料")) Abort();
}

}  // namespace

// ---- the shown order's lines ----

void TDataModule1::FHDataSetBeforePost(TDataSet& line) {
  TField& sl = line.FieldByName("SL");
  TField& dj = line.FieldByName("DJ");
  if (sl.AsFloat() != 0 && dj.AsFloat() != 0)
    line.FieldByName("JE").SetAsFloat(sl.AsFloat() * dj.AsFloat() + line.FieldByName("YHJE").AsFloat());
  if (line.FieldByName("XH").IsNull()) {
    ShowMsg("序号不能为空");
    Abort();
  }
  if (program_.CurBH > 0) WriteLineThrough(line);
}

bool TDataModule1::OrderHeadExists(int32_t bh) {
  TableCloser closer(FHMQ);
  OpenTable(FHMQ, DatabasePath(), "fhm", OrderFilter(bh), "BH", true);
  FHMQ.CheckActive();  // a table that would not open is an error, not a missing order
  return !FHMQ.IsEmpty();
}

void TDataModule1::WriteLineThrough(TDataSet& line) {
  const int32_t bh = program_.CurBH;
  TField& id = line.FieldByName("ID");
  TableCloser closer(FHDQ);
  OpenTable(FHDQ, DatabasePath(), "fhd", OrderFilter(bh), "XH_index", true);
  FHDQ.CheckActive();
  // The line's row is looked for among the order's rows only. A line whose
  // row is not there gets a new row of this order, never another line's row,
  // and lines go to fhd only while the order itself is stored.
  const bool found = line.State() == dsEdit && !id.IsNull() && FHDQ.Locate("ID", id.Value(), 0);
  if (found) {
    FHDQ.Edit();
  } else {
    if (!OrderHeadExists(bh)) return;
    FHDQ.Append();
    FHDQ.FieldByName("BH").SetAsInteger(bh);
  }
  for (const char* name : kStoredLineFields) FHDQ.FieldByName(name).SetValue(line.FieldByName(name).Value());
  FHDQ.Post();
  id.SetValue(FHDQ.FieldByName("ID").Value());
}

void TDataModule1::FHDataSetBeforeDelete(TDataSet& line) {
  if (program_.CurBH <= 0) return;
  if (!AskOK("是否删除该发货明细资料")) Abort();
  const TField& id = line.FieldByName("ID");
  if (id.IsNull()) return;  // never stored
  // The order's rows come through the BH index; the line's row is found among them.
  TableCloser closer(FHDQ);
  OpenTable(FHDQ, DatabasePath(), "fhd", OrderFilter(program_.CurBH), "XH_index", true);
  FHDQ.CheckActive();  // the stored row must go too, or the delete fails
  if (FHDQ.Locate("ID", id.Value(), 0)) FHDQ.Delete();
}

void TDataModule1::FHDataSetAfterPost(TDataSet& /*line*/) {
  if (program_.CurBH <= 0) return;
  mainForm_.DBGridEh1.RecalcFooters();
  TableCloser closer(FHMQ);
  OpenTable(FHMQ, DatabasePath(), "fhm", OrderFilter(program_.CurBH), "BH", true);
  FHMQ.CheckActive();
  // An order that is gone stays gone: editing an empty table would add one.
  if (FHMQ.IsEmpty()) return;
  FHMQ.Edit();
  FHMQ.FieldByName("SJE").SetAsFloat(mainForm_.DBGridEh1.FooterSum("JE"));
  FHMQ.Post();
}

// ---- courier, product, account and user tables ----

void TDataModule1::KDGSQNewRecord(TDataSet& dataSet) {
  dataSet.FieldByName("BZ").SetAsString("N");
  if (!windows_.base_kdgsForm) return;
  std::string name;
  if (!InputText("请输入", "快递单公司简称", false, name) || name.empty()) Abort();
  dataSet.FieldByName("KDGSName").SetAsString(name);
  dataSet.Post();
}

void TDataModule1::KDGSQBeforePost(TDataSet& dataSet) { Require(dataSet, "KDGSName", "公司名称不能为空"); }

void TDataModule1::KDGSQBeforeDelete(TDataSet& dataSet) { AskDelete(dataSet, "KDGSName"); }

void TDataModule1::SPJCQBeforePost(TDataSet& dataSet) { Require(dataSet, "SPName", "商品标题名称不能为空"); }

void TDataModule1::USERQBeforePost(TDataSet& dataSet) {
  Require(dataSet, "USERNAME", "登陆用户名不能为空");
  Require(dataSet, "LOGINWEB", "请选择登陆网站名称");
}

void TDataModule1::USERQBeforeDelete(TDataSet& dataSet) { AskDelete(dataSet, "USERNAME"); }

void TDataModule1::UserListQAfterScroll(TDataSet& dataSet) {
  if (!windows_.LoginUserForm) return;
  TLoginUserFormState& window = *windows_.LoginUserForm;
  // A row being added is nobody's yet: its name can always be typed.
  window.NameEdit.SetEnabled(dataSet.State() == dsInsert ||
                             dataSet.FieldByName("UserName").AsString() != window.OperatorName);
}

void TDataModule1::KelpDatabaseOperationProgress(TKelpDatabase& /*sender*/, int percent) {
  Progress().UpdateProgress(percent);
}

}  // namespace quillo
