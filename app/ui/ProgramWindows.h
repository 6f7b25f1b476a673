#pragma once
// The windows code opens through the dialog port, by their forms' class
// names. Each window's view adds its factory here.
namespace quillo {

class QtDialogs;

void RegisterProgramWindows(QtDialogs& dialogs);

}  // namespace quillo
