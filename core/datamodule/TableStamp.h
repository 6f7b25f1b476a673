#pragma once
// What a table looked like when something was derived from it (the ids of
// fhm, the colour set): the loaded table object and the change count every
// writer of any process moves before it writes. While the stamp taken now
// equals the one kept, nobody has written the table since. Unknown without
// a companion file: nothing derived can be kept then.
#include <cstdint>

#include "dbengine/dataset/KelpTable.h"

namespace quillo {

struct TTableStamp {
  uint64_t Serial = 0;
  int LoadCount = -1;
  uint64_t Change = 0;
  bool operator==(const TTableStamp&) const = default;

  // False when the table cannot tell (not open on a database file, no companion).
  static bool Take(const TKelpTable& table, TTableStamp& stamp) {
    const TKelpTableIO* io = table.TableIO();
    if (!io) return false;
    bool known = false;
    const TKelpReadStamp read = io->ReadStamp(known);
    if (!known) return false;
    stamp = {io->Serial(), io->LoadCount(), read.Change};
    return true;
  }
};

// A stamp kept beside something derived from a table.
class TKeptStamp {
 public:
  bool Holds(const TKelpTable& table) const {
    TTableStamp now;
    return valid_ && TTableStamp::Take(table, now) && now == stamp_;
  }
  // Keeps the table's stamp now; false (and nothing kept) when unknown.
  bool Keep(const TKelpTable& table) { return valid_ = TTableStamp::Take(table, stamp_); }
  void Drop() { valid_ = false; }

 private:
  bool valid_ = false;
  TTableStamp stamp_;
};

}  // namespace quillo
