#pragma once
// The program-wide values of the main window's unit: set by the program
// entry, the main window and the code that owns each value, read everywhere.
// One object lives for the whole run; nothing of it is saved at exit.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillo {

struct TProgramState {
  // Folder of the executable with a trailing "/": the database files, the
  // settings files, "Log" and "UPTemp" live there.
  std::string ExePath;
  std::string LogPath;   // ExePath + "Log/"
  bool LogWritable = true;  // "Log" exists (a read-only program folder has none)
  // Found at start: why "regulation.tdb" must not be written (damaged,
  // missing, read-only), in Chinese; empty when it may be. Every write of
  // an order or a sender is refused with it, so nothing lands in damage.
  std::string DatabaseRefusal;
  std::vector<std::string> StartMessages;  // the start-up check's findings, shown at first show
  std::string RunParam;  // first command-line argument, empty when none

  // BH of the order shown in the main window; 0 (or less) while the window
  // holds an order that is not stored.
  int32_t CurBH = 0;

  // Printing road: what the after-print handlers mark ("D", "S", "P", "DF",
  // "SF", "PF") and which report variables are defined ("A", "B", "T").
  std::string PrintType;
  std::string RepVarType;
  std::string CurKDGS;  // courier of the waybill template loaded last

  // Waybill numbers of the number window.
  bool InputKDDHOK = false;
  std::string KDDHHead;
  std::string KDDHStart;
  std::string KDDHFoot;

  std::string DefPostName;  // postname of the default sender address
  std::string DefZL;        // default weight
  int PlusMode = 0;         // 1 when the plug-in client was found at start
  std::string DataVer;      // version of the collection-rule data
  std::string NewDataVer;   // version announced by the update server

  std::string LoginUserName;  // current operator; nothing assigns it
  std::string DelDDPwd;       // delete-order password of the operator
  bool IsDelDD = false;       // deleting orders asks for DelDDPwd

  std::string IEHtmlVer;  // "IE8" or "IE9": the markup form of marketplace pages

  // Closes the main window, which ends the program (after a single print
  // when PCCB6 is checked). The main window sets it; it closes once the
  // running handler has returned. Empty while there is no main window.
  std::function<void()> CloseMainForm;
  // Closes the order list and opens the collection browser (the main
  // window's ProChangeToWebCJForm). The main window sets it.
  std::function<void()> ChangeToWebCJForm;
  // The main window's ProChangeToDataForm, for the collection browser's
  // "查看数据": closes the browser and shows the order list. The main
  // window sets it; empty while there is none.
  std::function<void()> ProChangeToDataForm;
};

}  // namespace quillo
