#pragma once
// The order list's batch flag items: which field each sets on the ticked
// orders, to what, and what it asks and says.
#include <span>

namespace quillo {

struct TBatchFlag {
  const char* item;      // the menu item of PopupMenu1
  const char* field;     // the Boolean field of fhm; empty: the freight is settled
  bool value;
  const char* question;  // OK/Cancel, asked first
  const char* done;      // said when done
};

// The nine items, in the menu's order.
std::span<const TBatchFlag> BatchFlags();

}  // namespace quillo
