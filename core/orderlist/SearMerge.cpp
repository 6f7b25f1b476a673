// The order list's merge: the ticked orders of one buyer become one new
// order holding all their lines; the merged orders and their lines go.
#include <algorithm>
#include <iterator>
#include <memory>

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/orderlist/HandHB.h"
#include "core/orderlist/OrderNumberList.h"
#include "core/orderlist/SearFormState.h"
#include "core/text/qmvfun.h"
#include "dbengine/dataset/KelpWriteBatch.h"
#include "platform/ports/DialogPort.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

// The order whose address is kept gives every field; the others add their
// amounts and texts. The payment kind is spelled SFKType: the merge copies
// it under that name only.
constexpr const char* kKeptOrderFields =
    "SName;SDW;SMDD;SAddress;SPhone;SMobile;SCode;SJJDate;SOrderDate;SSendType;DASOURCE;WEBUSER;BZCOLOR;KFNAME;"
    "SFKDate;SZT;SJS;SWeight;STJ;SBJF;SYF;SYFJEA;SYFJEB;SJE;SALLYHJE;SSPName;SCust;SOrderMemo;SOrderID;SKDD;SKDDH;"
    "SFKType;";
constexpr const char* kOtherOrderFields =
    "SJS;SWeight;STJ;SBJF;SYF;SSPName;SCust;SOrderID;SKDD;SKDDH;SFKType;SYFJEA;SYFJEB;SOrderMemo;SJE;SALLYHJE;";
constexpr const char* kLineFields = "HWName;SL;DJ;YHJE;JE;SPATT;SPACKAGE;SPBM;SPMemo;";
// A state every merged order had (all printed, all shipped, ...) is the
// merged order's too: two shipped orders do not make an unshipped one.
constexpr const char* kSharedFlags[] = {"YDY", "YFH", "STOPFH", "YSMS"};

// Deletes every row the open table shows.
void DeleteAll(TKelpTable& table) {
  TKelpWriteBatch oneAction(table);
  for (table.First(); !table.IsEmpty(); table.First()) table.Delete();
}

}  // namespace

int32_t TSearFormState::PickMergeAddress() {
  const std::string ticked = TickedOrderFilter();
  int32_t keepBH = 0;
  bool none = false;
  {
    THandHBFormState*& ref = dm_.Windows().HandHBForm;
    ScopeExit clear([&ref] { ref = nullptr; });
    auto form = std::make_unique<THandHBFormState>();  // freed before ref is cleared
    ref = form.get();
    TKelpTable& rows = form->HandFHMQ;
    rows.SetFilterOptions(TickedFilterOptions());
    dm_.OpenTable(rows, dm_.DatabasePath(), "fhm", ticked, FHMQ.IndexName(), true);
    if (!rows.Active() || rows.IsEmpty()) {
      none = true;
    } else {
      rows.First();
      const std::string nick = rows.FieldByName("SDW").AsString();
      const std::string address = rows.FieldByName("SAddress").AsString();
      bool nickDiffers = false, addressDiffers = false;
      for (; !rows.Eof(); rows.Next()) {
        nickDiffers = nickDiffers || rows.FieldByName("SDW").AsString() != nick;
        addressDiffers = addressDiffers || rows.FieldByName("SAddress").AsString() != address;
      }
      form->MesLab.SetCaption(MergeDifferenceText(nickDiffers, addressDiffers));
      rows.First();
      if (ShowModal(*form) == mrOk && rows.Active() && !rows.IsEmpty()) keepBH = rows.FieldByName("BH").AsInteger();
    }
    form.reset();
  }
  if (none) ShowMsg("请勾选需要合并的订单");
  return keepBH;
}

void TSearFormState::HBBtnClick() {
  PostPending();
  const int32_t keepBH = PickMergeAddress();
  if (keepBH == 0) return;

  const std::string ticked = TickedOrderFilter();
  TOrderNumberList merged;
  int32_t newBH = 0;
  SuspendGrid();
  {
    ScopeExit resume([this] { ResumeGrid(); });
    {
      TableCloser closeOrders(ATempQ);
      TableCloser closeNew(dm_.TempQ);
      ATempQ.SetFilterOptions(TickedFilterOptions());
      dm_.OpenTable(ATempQ, dm_.DatabasePath(), "fhm", ticked, "BH", true);
      if (ATempQ.Active() && !ATempQ.IsEmpty() &&
          dm_.OpenTable(dm_.TempQ, dm_.DatabasePath(), "fhm", "", "BH", false)) {
        TKelpTable& order = dm_.TempQ;
        order.Append();
        bool shared[std::size(kSharedFlags)];
        std::fill(std::begin(shared), std::end(shared), true);
        for (ATempQ.First(); !ATempQ.Eof(); ATempQ.Next()) {
          const int32_t bh = ATempQ.FieldByName("BH").AsInteger();
          merged.Add(bh);
          dm_.CopyRec(ATempQ, order, bh == keepBH ? kKeptOrderFields : kOtherOrderFields);
          for (std::size_t i = 0; i < std::size(kSharedFlags); ++i)
            shared[i] = shared[i] && ATempQ.FieldByName(kSharedFlags[i]).AsBoolean();
        }
        for (std::size_t i = 0; i < std::size(kSharedFlags); ++i)
          order.FieldByName(kSharedFlags[i]).SetAsBoolean(shared[i]);
        order.Post();
        newBH = order.FieldByName("BH").AsInteger();
      }
      ATempQ.SetFilterOptions(TFilterOptions(0));
    }
    if (newBH == 0) return;
    {
      TableCloser closeNew(TempFHDQ);
      TableCloser closeOld(ATempQ);
      dm_.OpenTable(TempFHDQ, dm_.DatabasePath(), "fhd", "BH=" + std::to_string(newBH), "", true);
      dm_.OpenTable(ATempQ, dm_.DatabasePath(), "fhd", merged.Text(), "", true);
      TKelpWriteBatch oneAction(TempFHDQ);
      int xh = 0;
      for (ATempQ.First(); !ATempQ.Eof(); ATempQ.Next()) {
        TempFHDQ.Append();
        TempFHDQ.FieldByName("BH").SetAsInteger(newBH);
        TempFHDQ.FieldByName("XH").SetAsInteger(++xh);
        dm_.CopyRec(ATempQ, TempFHDQ, kLineFields);
        TempFHDQ.Post();
      }
    }
    // The merged orders and their lines go; the new order holds every line.
    for (const char* table : {"fhm", "fhd"}) {
      TableCloser closer(ATempQ);
      if (dm_.OpenTable(ATempQ, dm_.DatabasePath(), table, merged.Text(), "", true)) DeleteAll(ATempQ);
    }
  }
  ReopenAfterDelete();
  FHMQ.Locate("BH", Variant(int(newBH)), {});
  ShowMsg("手动合并成功");
}

}  // namespace quillo
