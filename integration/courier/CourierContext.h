#pragma once
// What the courier clients take from the program at call time: where the
// logs go, the settings file, the open account window's values and the main
// window's ZTO sender province.
#include <string>

#include "core/state/MainFormState.h"
#include "integration/courier/CourierAccount.h"

namespace quillo {

struct TCourierContext {
  std::string LogPath;            // the "Log" folder, ending with a separator
  std::string SettingsFile;       // "QuilloSet.ini" of the program folder
  TCourierAccountSource Account;  // empty, or giving nothing: no account window open
  // The main window, whose ZTOSendEdit the mark service's requests read;
  // null reads as a blank edit.
  const TMainFormState* MainForm = nullptr;
};

// The message logged when a client that needs the account window is called
// while none is open.
inline constexpr const char* kNoAccountWindow = "电子面单设置窗口未打开";

}  // namespace quillo
