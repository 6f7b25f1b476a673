#pragma once
// One user action that changes many rows of a table (ticking every listed
// order, marking printed orders, setting a flag on the ticked ones): the
// rows' Edit/Post (or Append/Delete) run as they would alone, while the
// database's lock is held across them (TKelpDBFileIO::BeginBatch). Each
// write still journals and writes exactly what it writes alone, so a write
// cut short rolls back alone and every write before it stays. On a dataset
// that is not an open table of a database file it does nothing.
#include "dbengine/dataset/KelpTable.h"
#include "dbengine/file/KelpDBFileIO.h"

namespace quillo {

class TKelpWriteBatch {
 public:
  explicit TKelpWriteBatch(TDataSet& rows) {
    auto* table = dynamic_cast<TKelpTable*>(&rows);
    if (table && table->TableIO()) io_ = &table->TableIO()->Database();
    if (io_) io_->BeginBatch();
  }
  ~TKelpWriteBatch() {
    if (io_) io_->EndBatch();
  }
  TKelpWriteBatch(const TKelpWriteBatch&) = delete;
  TKelpWriteBatch& operator=(const TKelpWriteBatch&) = delete;

 private:
  TKelpDBFileIO* io_ = nullptr;
};

}  // namespace quillo
