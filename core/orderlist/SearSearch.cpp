// The order list's search windows: the multi-condition search, the detail
// search over the orders the list's controls select, and the help. Each is
// reachable through its window reference while shown; the reference is
// cleared right after the window is freed.
#include <memory>

#include "core/datamodule/DataM.h"
#include "core/datamodule/TableCloser.h"
#include "core/orderlist/MoreSear.h"
#include "core/orderlist/OrderNumberList.h"
#include "core/orderlist/SHelp.h"
#include "core/orderlist/SearFormState.h"
#include "core/orderlist/SearSub.h"
#include "core/text/qmvfun.h"
#include "platform/ports/DialogPort.h"
#include "platform/ports/ProgressPort.h"
#include "platform/text/SameText.h"
#include "platform/text/ScopeExit.h"

namespace quillo {
namespace {

constexpr const char* kPrimaryIndex = "BH";

// Shows a window modally while ref points at it; runs after (window still
// alive) with the result, then frees the window and clears ref.
template <class Form, class After>
void ShowReferenced(Form*& ref, std::unique_ptr<Form> form, After after) {
  ScopeExit clear([&ref] { ref = nullptr; });
  std::unique_ptr<Form> window = std::move(form);  // freed before ref is cleared
  ref = window.get();
  const int result = ShowModal(*window);
  after(*window, result);
  window.reset();
}

}  // namespace

void TSearFormState::MoreSearBtnClick() {
  CknBtnClick();
  std::string where;
  ShowReferenced(dm_.Windows().MoreSearForm, std::make_unique<TMoreSearFormState>(dm_),
                 [&where](TMoreSearFormState& form, int result) {
                   if (result == mrOk) where = form.WhereText;
                 });
  if (!where.empty()) {
    if (!FHMQ.Active() || !SameText(FHMQ.IndexName(), kPrimaryIndex)) {
      OpenOrders(where, kPrimaryIndex);
    } else {
      FHMQ.SetFilter(where);
      FHMQ.First();
    }
  }
  RecalcFooters();
}

void TSearFormState::SearSubBtnClick() {
  CknBtnClick();
  TOrderNumberList candidates;
  {
    TKelpTable& q = dm_.TempQ;
    TableCloser closer(q);
    dm_.OpenTable(q, dm_.DatabasePath(), "fhm", BuildSearFilter(FilterValues(), true), kPrimaryIndex, true);
    if (!q.Active() || q.IsEmpty()) {
      ShowMsg("无订单数据");
      return;
    }
    ProgressPort& progress = Progress();
    progress.ShowProgress("正在加载订单数据", q.RecordCount());
    ScopeExit hide([&progress] { progress.HideProgress(); });
    TField& bh = q.FieldByName("BH");
    int done = 0;
    for (q.First(); !q.Eof(); q.Next()) {
      candidates.Add(bh.AsInteger());
      progress.UpdateProgress(++done);
    }
  }
  std::string found;
  auto form = std::make_unique<TSearSubFormState>(dm_);
  form->OrderFilter = candidates.Text();
  ShowReferenced(dm_.Windows().SearSubForm, std::move(form), [&found](TSearSubFormState& f, int result) {
    if (result == mrOk) found = f.ResultFilter;
  });
  if (found.empty()) return;
  OpenOrders(found, kPrimaryIndex);
  RecalcFooters();
}

void TSearFormState::FormKeyDown(int key, int shift) {
  if (key == kVKF3)
    SearSubBtnClick();
  else
    PrintKeyDown(key, shift);
}

void TSearFormState::SMBtnClick() {
  ShowReferenced(dm_.Windows().SHelpForm, std::make_unique<TSHelpFormState>(), [](TSHelpFormState&, int) {});
}

}  // namespace quillo
