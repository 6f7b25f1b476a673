#pragma once
// Closes a dataset when the scope ends, also when it ends by an exception:
// the data module's tables stay open only for the operation that opened them.
#include "platform/DataSet.h"

namespace quillo {

class TableCloser {
 public:
  explicit TableCloser(TDataSet& dataSet) : dataSet_(dataSet) {}
  ~TableCloser() {
    try {
      dataSet_.Close();
    } catch (...) {
      // closing cancels what is pending; nothing here may mask the first error
    }
  }
  TableCloser(const TableCloser&) = delete;
  TableCloser& operator=(const TableCloser&) = delete;

 private:
  TDataSet& dataSet_;
};

}  // namespace quillo
