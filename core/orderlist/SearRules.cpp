// Rule learning: the couriers of the listed orders become the courier rules
// of their province, city and district ("KDDGZ.tdb").
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/orderlist/SearFormState.h"
#include "core/text/RegexFunctions.h"
#include "core/text/qmvfun.h"
#include "dbengine/dataset/KelpWriteBatch.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextBlanks.h"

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
    // Every rule read once into a map by its exact key (the first in index
    // order wins, as a search would find it), so each learnt order costs a
    // map lookup, not a pass over the rule table. Orders of one key leave the
    // rule with the last of their couriers: that rule is written once.
    std::unordered_map<std::string, TBookmark> rules;
    const auto keyOf = [](std::string_view shen, std::string_view shi, std::string_view qu) {
      std::string key(shen);
      key.append(1, '\x1f').append(shi).append(1, '\x1f').append(qu);
      return key;
    };
    KDGZQ.DisableControls();
    ScopeExit enable([this] { KDGZQ.EnableControls(); });
    for (KDGZQ.First(); !KDGZQ.Eof(); KDGZQ.Next())
      rules.try_emplace(keyOf(KDGZQ.FieldByName("SHEN").AsString(), KDGZQ.FieldByName("SHI").AsString(),
                              KDGZQ.FieldByName("QU").AsString()),
                        KDGZQ.GetBookmark());
    std::vector<std::string> order;
    std::unordered_map<std::string, std::pair<TRegStrings, std::string>> wanted;
    for (const auto& [address, courier] : learnt) {
      TRegStrings parts = AddressParts(address);
      std::string key = keyOf(parts[0], parts[1], parts[2]);
      auto [it, fresh] = wanted.try_emplace(key, std::move(parts), courier);
      if (fresh) order.push_back(std::move(key));
      else it->second.second = courier;
    }
    TKelpWriteBatch oneAction(KDGZQ);
    for (const std::string& key : order) {
      const auto& [parts, courier] = wanted.at(key);
      if (auto found = rules.find(key); found != rules.end()) {
        KDGZQ.GotoBookmark(found->second);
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
      if (!rules.count(key)) rules.emplace(key, KDGZQ.GetBookmark());
    }
  }
  KDGZQ.Close();
  ShowMsg("成功导入至快递规则中");
}

}  // namespace quillo
