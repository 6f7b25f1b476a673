#include "core/orderlist/SearDataIn.h"

#include "core/orderlist/SearFormState.h"

namespace quillo {

namespace {
TDataInOpener& Opener() {
  static TDataInOpener opener;
  return opener;
}
}  // namespace

TDataInOpener SetDataInOpener(TDataInOpener opener) {
  TDataInOpener previous = std::move(Opener());
  Opener() = std::move(opener);
  return previous;
}

void TSearFormState::InDataBtnClick() {
  if (!Opener()) return;
  Opener()(*this);
  // The imported orders join the list as it is filtered and sorted now.
  OpenOrders(FHMQ.Filter(), FHMQ.IndexName());
  RecalcFooters();
}

}  // namespace quillo
