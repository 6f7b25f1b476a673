#pragma once
// The order ids of fhm by id, for the duplicate check of a collected order's
// save: which orders hold one of the form's ids, without reading and
// decrypting every order at every save.
//
// The ids are read in one pass over fhm and trusted only while the table is
// as that pass saw it: the same loaded table object, and the change count
// every writer of any process moves before it writes (read under the
// database lock). Any other write to fhm (ticks, edits, merges, another
// program's saves) makes the next check read the ids again. The save's own
// new order is added under the lock it is written under, so a run of saves
// reads the table once.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/datamodule/TableStamp.h"
#include "dbengine/dataset/KelpTable.h"

namespace quillo {

class TStoredOrderIds {
 public:
  // Whether the ids still hold for fhm (an open table of a database file).
  bool Current(const TKelpTable& fhm) const;
  // Reads BH and SOrderID of every order of fhm (open on all orders, under
  // the database lock the caller holds); false when the table cannot tell
  // later changes (no companion file): nothing is kept then.
  bool Read(TKelpTable& fhm);
  // The orders holding one of the ";"-separated ids (trimmed, Latin letters
  // without case, as the duplicate check compares them), in BH order, each once.
  std::vector<int32_t> Holding(std::string_view ids) const;
  // The order bh with ids was just written to fhm under the lock held since
  // the ids were found Current: they take it and hold for the table as it
  // is now. Otherwise they are dropped.
  void Stored(const TKelpTable& fhm, int32_t bh, std::string_view ids, bool wasCurrent);
  void Forget();

 private:
  void Add(int32_t bh, std::string_view ids);

  TKeptStamp seen_;
  std::unordered_map<std::string, std::vector<int32_t>> byId_;
};

}  // namespace quillo
