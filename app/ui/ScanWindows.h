#pragma once
// The order list's scanning, pick-checking and batch-modify windows, for
// the dialog port (called by RegisterProgramWindows).
namespace quillo {

class QtDialogs;

void RegisterScanWindows(QtDialogs& dialogs);

}  // namespace quillo
