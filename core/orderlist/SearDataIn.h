#pragma once
// The order list's button "导入数据": the import window belongs to a higher
// layer, so the program installs the opener at start; without one the
// button does nothing.
#include <functional>

namespace quillo {

class TSearFormState;

// Shows the import window modally over the list.
using TDataInOpener = std::function<void(TSearFormState& list)>;
// Installs the opener (an empty one removes it); returns the one it replaces.
TDataInOpener SetDataInOpener(TDataInOpener opener);

// Installs an opener for the lifetime of the object.
class TScopedDataInOpener {
 public:
  explicit TScopedDataInOpener(TDataInOpener opener) : previous_(SetDataInOpener(std::move(opener))) {}
  ~TScopedDataInOpener() { SetDataInOpener(std::move(previous_)); }
  TScopedDataInOpener(const TScopedDataInOpener&) = delete;
  TScopedDataInOpener& operator=(const TScopedDataInOpener&) = delete;

 private:
  TDataInOpener previous_;
};

}  // namespace quillo
