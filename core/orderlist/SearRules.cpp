// Rule learning: the couriers of the listed orders become the courier rules
// of their province, city and district ("KDDGZ.tdb").
#include <vector>

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/orderlist/SearFormState.h"
#include "core/text/RegexFunctions.h"
#include "core/text/qmvfun.h"
#include "dbengine/dataset/KelpWriteBatch.h"
#include "platform/ScopeExit.h"
#include "platform/TextBlanks.h"

namespace quillo {

TRegStrings AddressParts(std::string_view address) {
  TRegStrings parts;
  SplStr(TrimBlanks(address), " ", {}, 4, parts);
  parts.resize(4);
  return parts;
}

void TSearFormState::KDDSetBtnClick() {
  if (!AskOK("是否学习现有的快递打印至快递规则中?")) return;
  TableCloser closer(KDGZQ);
  if (!dm_.OpenTable(KDGZQ, dm_.Program().ExePath + "KDDGZ.tdb", "GZTable", "", "ALLIndex", false)) return;
  PostPending();
  SuspendGrid();
  {
    ScopeExit resume([this] { ResumeGrid(); });
    // One read of the listed orders; then each rule found by its key.
    std::vector<std::pair<std::string, std::string>> learnt;
    if (FHMQ.Active() && !FHMQ.IsEmpty()) {
      TField& address = FHMQ.FieldByName("SAddress");
      TField& courier = FHMQ.FieldByName("SKDD");
      const std::vector<TField*> fields{&address, &courier};
      FHMQ.PeekRecords(1, FHMQ.RecordCount(), [&](int) {
        std::string a(TrimBlanks(address.AsString())), c(TrimBlanks(courier.AsString()));
        if (!a.empty() && !c.empty()) learnt.emplace_back(std::move(a), std::move(c));
      }, &fields);
    }
    TKelpWriteBatch oneAction(KDGZQ);
    for (const auto& [address, courier] : learnt) {
      const TRegStrings parts = AddressParts(address);
      const Variant key(std::vector<Variant>{parts[0], parts[1], parts[2]});
      if (KDGZQ.Locate("SHEN;SHI;QU", key, {})) {
        KDGZQ.Edit();
      } else {
        KDGZQ.Append();
        KDGZQ.FieldByName("SHEN").SetAsString(parts[0]);
        KDGZQ.FieldByName("SHI").SetAsString(parts[1]);
        KDGZQ.FieldByName("QU").SetAsString(parts[2]);
        KDGZQ.FieldByName("JD").SetAsString("");
      }
      KDGZQ.FieldByName("KDGS").SetAsString(courier);
      KDGZQ.Post();
    }
  }
  KDGZQ.Close();
  ShowMsg("成功导入至快递规则中");
}

}  // namespace quillo
