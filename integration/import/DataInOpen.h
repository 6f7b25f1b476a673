#pragma once
// Opening the import window: modally through the dialog port, the rule
// check box saved when it closes. TDataInWindow installs it as the order
// list's "导入数据" for as long as it lives (the program holds one).
#include "core/orderlist/SearDataIn.h"

namespace quillo {

class TDataModule1;

void ShowDataInForm(TDataModule1& dm);

class TDataInWindow {
 public:
  explicit TDataInWindow(TDataModule1& dm);

 private:
  TScopedDataInOpener opener_;
};

}  // namespace quillo
