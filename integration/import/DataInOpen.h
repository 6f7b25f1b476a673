#pragma once
// Opening the import window: modally through the dialog port, the rule
// check box saved when it closes. The order list's window runs it for
// "导入数据" (TSearFormState::ShowImport).
namespace quillo {

class TDataModule1;

void ShowDataInForm(TDataModule1& dm);

}  // namespace quillo
