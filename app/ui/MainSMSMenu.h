#pragma once
// The pop-up menu SMSMBPop on the main window's two SMS template memos,
// built from the window state's TSMSMenuState.
class QWidget;

namespace quillo {

struct TSMSMenuState;

// Gives HFMBMemo and FHMBMemo under window the menu; the state learns which
// memo it opened on and how to paste at its caret and select all of it.
void InstallSMSMenu(QWidget& window, TSMSMenuState& menu);

}  // namespace quillo
