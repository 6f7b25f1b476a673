#pragma once
// One user action that changes many rows of a table (ticking every listed
// order, marking printed orders, setting a flag on the ticked ones): the
// rows' Edit/Post (or Append/Delete) run as they would alone, while the
// database's lock is held across them and their writes form one journalled
// unit (TKelpDBFileIO::BeginBatch): a crash anywhere leaves every row as it
// was before the action or every row changed. On a dataset that is not an
// open table of a database file it does nothing.
#include <exception>

#include "dbengine/dataset/KelpTable.h"
#include "dbengine/file/KelpDBFileIO.h"

namespace quillo {

class TKelpWriteBatch {
 public:
  explicit TKelpWriteBatch(TDataSet& rows) : unwinding_(std::uncaught_exceptions()) {
    auto* table = dynamic_cast<TKelpTable*>(&rows);
    if (table && table->TableIO()) io_ = &table->TableIO()->Database();
    if (io_) io_->BeginBatch();
  }
  // Completing the unit can fail (the disk full, the journal not cleared):
  // that is the action's failure, said as such, unless the action is
  // failing already.
  ~TKelpWriteBatch() noexcept(false) {
    if (!io_) return;
    if (std::uncaught_exceptions() > unwinding_) {
      try {
        io_->EndBatch();
      } catch (const EDatabaseError&) {
      }
      return;
    }
    io_->EndBatch();
  }
  TKelpWriteBatch(const TKelpWriteBatch&) = delete;
  TKelpWriteBatch& operator=(const TKelpWriteBatch&) = delete;

 private:
  TKelpDBFileIO* io_ = nullptr;
  int unwinding_ = 0;
};

}  // namespace quillo
