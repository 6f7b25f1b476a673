// The order list's batch work on the ticked orders: flags, settling the
// freight, and deleting orders with their lines.
#include <optional>
#include <vector>

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/orderlist/OrderNumberList.h"
#include "core/orderlist/SearBatchFlags.h"
#include "core/orderlist/SearFormState.h"
#include "core/state/MainFormState.h"
#include "core/text/qmvfun.h"
#include "dbengine/dataset/KelpWriteBatch.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// Each entry names a PopupMenu1 item, the fhm field it writes, the value written, the OK/Cancel
// question and the closing message. The last entry has an empty field, which makes SetTickedFlag
// settle the freight by copying SYFJEA into SYFJEB instead of writing a Boolean. WireBatchWork
// captures entries by reference, which relies on the array's static storage.
constexpr TBatchFlag kBatchFlags[] = {
    {"N5", "YDY", true, "是否将选中的进行批量设置成已打印?", "成功批量设置成已打印"},
    {"N14", "YDY", false, "是否将选中的进行批量设置成未打印?", "成功批量设置成未打印"},
    {"N17", "YFH", true, "是否将选中的进行批量设置成已发货?", "成功批量设置成已发货"},
    {"N18", "YFH", false, "是否将选中的进行批量设置成未发货?", "成功批量设置成未发货"},
    {"N35", "STOPFH", true, "是否将选中的进行批量设置成囤货中?", "成功批量设置成囤货中"},
    {"N36", "STOPFH", false, "是否将选中的进行批量设置取消囤货?", "成功批量取消囤货"},
    {"N32", "YSMS", true, "是否将选中的进行批量设置成短信已发送", "成功批量设置成短信已发送"},
    {"N33", "YSMS", false, "是否将选中的进行批量设置成短信未发送", "成功批量设置成短信未发送"},
    {"N3", "", true, "是否将选中的进行批量设置成已结清运费?", "批量结清成功"},
};

// Index for opening the ticked orders in DelAllBtnClick. kLineIndex links the line table to the
// order source on BH in ReopenAfterDelete.
constexpr const char* kPrimaryIndex = "BH";
constexpr const char* kLineIndex = "BH_Index";
constexpr const char* kDeleteCaption = "删除确认";
constexpr const char* kDeletePrompt = "请输入删除密码:";
constexpr const char* kWrongPassword = "密码不正确,不能删除订单";

// The delete password when the operator needs one; false ends the delete.
bool DeletePasswordGiven(const TProgramState& program) {
  // With no delete password configured this passes without asking. N8Click calls it
  // unconditionally and relies on this return to go ahead.
  if (!program.IsDelDD) return true;
  std::string typed;
  if (!InputText(kDeleteCaption, kDeletePrompt, true, typed)) return false;
  // Exact comparison of the typed text. A cancelled input has already returned false without any
  // message.
  if (typed != program.DelDDPwd) {
    ShowMsg(kWrongPassword);
    return false;
  }
  return true;
}

}  // namespace

// Returns a view of the same static array, so the nine items are neither copied nor reordered.
std::span<const TBatchFlag> BatchFlags() { return kBatchFlags; }

void TSearFormState::WireBatchWork() {
  // Each handler holds a reference to its own table entry, which lives for the whole program.
  for (const TBatchFlag& flag : kBatchFlags) MenuItem(flag.item).OnClick = [this, &flag] { SetTickedFlag(flag); };
  MenuItem("N8").OnClick = [this] { N8Click(); };
  SetOnClick("DelAllBtn", [this] { DelAllBtnClick(); });
  SetOnClick("HBBtn", [this] { HBBtnClick(); });
}

void TSearFormState::SuspendGrid() {
  DBGridEh1.BeginUpdate();
  if (OnBeginGridUpdate) OnBeginGridUpdate();
}

void TSearFormState::ResumeGrid() {
  DBGridEh1.EndUpdate();
  if (OnEndGridUpdate) OnEndGridUpdate();
}

// The message is shown after any confirmed question, whether or not FHMQ was open. The grid is
// suspended only for the write loop, and the ScopeExit resumes it even if a post throws.
void TSearFormState::SetTickedFlag(const TBatchFlag& flag) {
  if (!AskOK(flag.question)) return;
  if (FHMQ.Active()) {
    PostPending();
    SuspendGrid();
    ScopeExit resume([this] { ResumeGrid(); });
    // An empty field name selects the settle path, which makes the SYFJEB column the target.
    const bool settle = *flag.field == '\0';
    TField& sel = FHMQ.FieldByName("SEL");
    TField& target = FHMQ.FieldByName(settle ? "SYFJEB" : flag.field);
    const std::vector<TField*> fields{&sel, &target};
    // One read of the listed rows finds those to change.
    std::vector<int> rows;
    // Only SEL and the target field are read. When setting flags, a ticked row whose value already
    // matches is skipped. For example, three ticked rows with one already printed give two rows
    // for N5. When settling, every ticked row is rewritten.
    FHMQ.PeekRecords(1, FHMQ.RecordCount(), [&](int recNo) {
      if (sel.AsBoolean() && (settle || target.AsBoolean() != flag.value)) rows.push_back(recNo);
    }, &fields);
    // From the last up: a row the change takes out of the filter moves none still to do.
    TKelpWriteBatch oneAction(FHMQ);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      FHMQ.SetRecNo(*row);
      FHMQ.Edit();
      if (settle)
        target.SetAsFloat(FHMQ.FieldByName("SYFJEA").AsFloat());
      else
        target.SetAsBoolean(flag.value);
      FHMQ.Post();
    }
  }
  ShowMsg(flag.done);
}

// Reopens the list with its current filter and index, then rebinds FHDQ to DSFHM on BH and reopens
// fhd, so the line grid follows the list's current order again.
void TSearFormState::ReopenAfterDelete() {
  OpenOrders(FHMQ.Filter(), FHMQ.IndexName());
  FHDQ.Close();
  FHDQ.SetMasterSource(&DSFHM);
  FHDQ.SetMasterFields("BH");
  dm_.OpenTable(FHDQ, dm_.DatabasePath(), "fhd", "", kLineIndex, false);
}

// Exactly one gate applies. A configured password replaces the OK/Cancel question, and either one
// failing ends the delete before anything is touched.
void TSearFormState::DelAllBtnClick() {
  if (dm_.Program().IsDelDD) {
    if (!DeletePasswordGiven(dm_.Program())) return;
  } else if (!AskOK("是否将选中的进行删除?")) {
    return;
  }
  PostPending();
  SuspendGrid();
  {
    ScopeExit resume([this] { ResumeGrid(); });
    // The orders and their lines go in one unit: never orders without
    // their lines' delete, whatever stops the program.
    std::optional<TKelpWriteBatch> oneAction;
    // The list's batch is taken only when FHMQ is open.
    if (FHMQ.Active()) oneAction.emplace(FHMQ);
    TOrderNumberList deleted;
    TableCloser closer(ATempQ);
    ATempQ.SetFilterOptions(TickedFilterOptions());
    if (dm_.OpenTable(ATempQ, dm_.DatabasePath(), "fhm", TickedOrderFilter(), kPrimaryIndex, true)) {
      TKelpWriteBatch orders(ATempQ);
      TField& bh = ATempQ.FieldByName("BH");
      // After each Delete the loop goes back to First and stops when the filtered set is empty.
      // Each BH is collected before its row goes, so the lines can be found afterwards.
      for (ATempQ.First(); !ATempQ.IsEmpty(); ATempQ.First()) {
        deleted.Add(bh.AsInteger());
        ATempQ.Delete();
      }
    }
    ATempQ.Close();
    // The filter options are reset so the line filter from the collected numbers runs with default
    // options.
    ATempQ.SetFilterOptions(TFilterOptions(0));
    // When no order was deleted, the line table is never opened.
    if (!deleted.Empty() && dm_.OpenTable(ATempQ, dm_.DatabasePath(), "fhd", deleted.Text(), "", true)) {
      TKelpWriteBatch lines(ATempQ);
      for (ATempQ.First(); !ATempQ.IsEmpty(); ATempQ.First()) ATempQ.Delete();
    }
  }
  // Runs after the block, so the grid has resumed and every batch has ended before the list is
  // rebuilt.
  ReopenAfterDelete();
  ShowMsg("批量删除成功");
}

void TSearFormState::N8Click() {
  // Nothing to delete on a closed or empty list.
  if (!FHMQ.Active() || FHMQ.IsEmpty()) return;
  if (!AskOK("是否删除该订单记录?")) return;
  if (!DeletePasswordGiven(dm_.Program())) return;
  PostPending();
  // BH is read before FHMQ.Delete moves the list off this order.
  const int32_t bh = FHMQ.FieldByName("BH").AsInteger();
  {
    TableCloser closer(ATempQ);
    ATempQ.SetFilterOptions(TFilterOptions(0));
    // The order's lines go first in their own batch, then the order itself through FHMQ.
    if (dm_.OpenTable(ATempQ, dm_.DatabasePath(), "fhd", "BH=" + std::to_string(bh), "", true)) {
      TKelpWriteBatch oneAction(ATempQ);
      for (ATempQ.First(); !ATempQ.IsEmpty(); ATempQ.First()) ATempQ.Delete();
    }
  }
  FHMQ.Delete();
  TProgramState& program = dm_.Program();
  // Only when the deleted order is the one the main window shows (CurBH) is that window cleared
  // and reset to no order.
  if (bh == program.CurBH) {
    // The main window showed this order: its form is emptied.
    dm_.FHDataSet.EmptyDataSet();
    dm_.MainForm().DBGridEh1.RecalcFooters();
    program.CurBH = 0;
    dm_.InitMainForm();
  }
}

}  // namespace quillo
