#pragma once
// The main window's order-list opener: creates the order list, sets
// TWindowRefs::SearForm while it is shown, shows it modally through the
// dialog port and returns the order picked (PickedBH; 0 when none). The
// caller loads the order when the result is above 0.
#include <cstdint>
#include <functional>

namespace quillo {

class TDataModule1;
class TDBGridState;
class TSearFormState;

// prepare (may be empty) runs on the created list before it is shown.
int32_t ShowOrderList(TDataModule1& dm, const std::function<void(TSearFormState&)>& prepare = {});

}  // namespace quillo
