#pragma once
// The main window's settings in "QuilloSet.ini". One table names every key
// the window reads at start and writes on "保存设置": its section, key, kind,
// default, whether "保存设置" writes it, and the control (or value) it
// fills. Between a load and a save the controls are the settings; the other
// windows read the controls, not the file.
#include <string>
#include <vector>

#include "platform/files/IniFiles.h"

namespace quillo {

class TMainFormState;
struct TProgramState;

enum class TSettingKind {
  Bool,       // a check box; written "1"/"0", read true for any non-zero number
  Text,       // an edit's text
  Scrambled,  // an edit's text, scrambled with the SMS key in the file
  Template,   // a memo: kept when the file holds nothing, written as one tidied line
  Printer,    // a printer list: selects the exactly equal item, an unknown name nothing
  Weight,     // the default weight DefZL of the program-wide state
  Shows,      // a Boolean that shows a button (and, with a caption, renames it)
};

struct TSettingKey {
  const char* section;
  const char* key;
  TSettingKind kind;
  const char* defaultValue;
  bool written;         // "保存设置" writes it; the others are set by hand or by other windows
  const char* control;  // the control of the main window ("" for DefZL)
  const char* caption = "";  // Shows: the caption the button takes
};

const std::vector<TSettingKey>& MainFormSettingKeys();

// Puts every key the table reads into its control (and DefZL) from the file.
void LoadIinSet(TMainFormState& form, TProgramState& program, const std::string& settingsFile);

// Writes every key the table marks as written from its control in one
// replacement of the file (all or nothing; raises EIniFileException). The
// file holds the SMS account, so it is made readable by its owner only.
void WriteMainFormSettings(const TMainFormState& form, const std::string& settingsFile);

// What the seller is told when the settings could not be saved: the file
// read-only, a value (named by its key) GBK cannot hold, or the file or
// folder not writable.
std::string SettingsNotSavedMessage(const EIniFileException& error, const std::string& fileName);

// The report engine's print offsets of every template to [REPOFFSET]
// ("left;top"), and back for every value holding ";".
void SaveReportOffsets(const std::string& settingsFile);
void RestoreReportOffsets(const std::string& settingsFile);

}  // namespace quillo
