// The order list's buttons of the courier rules and the item statistics.
#include "core/datamodule/DataM.h"
#include "core/orderlist/HBTJ.h"
#include "core/orderlist/KDGSSet.h"
#include "core/orderlist/SearFormState.h"

namespace quillo {

void TSearFormState::KDDGetBtnClick() {
  ShowKDGSSetForm(dm_, *this);
  // The couriers just assigned show after a requery of both grids.
  const std::string filter = FHMQ.Filter();
  const std::string index = FHMQ.IndexName();
  OpenOrders(filter, index);
  FHDQ.SetMasterSource(&DSFHM);
  FHDQ.SetMasterFields("BH");
  dm_.OpenTable(FHDQ, dm_.DatabasePath(), "fhd", "", "BH_Index", false);
  RecalcFooters();
}

void TSearFormState::HBTJBtnClick() { ShowHBTJForm(dm_, *this); }

}  // namespace quillo
