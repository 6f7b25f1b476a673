#pragma once
// The helper unit every window uses: messages and questions with the
// program's caption, the text-input dialog, the folder picker, starting other
// programs, date texts, rounding, file and folder utilities, splitting a text
// and decoding numeric HTML character references. Stateless functions.
// The text scrambling of the same unit is in core/text/TextScrambling.h.
#include <string>
#include <string_view>
#include <vector>

#include "core/text/TextScrambling.h"

namespace quillo {

// Texts of the unit.
inline constexpr std::string_view kDefaultMsgCaption = "提示";
inline constexpr std::string_view kInputOkCaption = "确认(&O)";
inline constexpr std::string_view kInputCancelCaption = "取消(&C)";
inline constexpr int kInputMaxLength = 255;

// ---- Dialogs (through the prompt port, platform/ports/PromptPort.h) ----

// Message box with the given flags (callers pass 64: information icon, OK).
void ShowMsg(std::string_view text, std::string_view caption = {}, int flags = 64);
// OK/Cancel question (flags 65); true when OK is pressed.
bool AskOK(std::string_view text, std::string_view caption = {});
// The input dialog: true and value := the typed text on OK; false and value
// unchanged otherwise.
bool InputText(std::string_view caption, std::string_view prompt, bool password,
               std::string& value);
// value := defaultValue, then InputText; value is still the default after Cancel.
void InputTextDef(std::string_view caption, std::string_view prompt, bool password,
                  std::string_view defaultValue, std::string& value);
// The folder picker; folder is the start and the result.
bool SelectFolder(std::string_view title, std::string& folder);

// ---- Programs ----

// Opens a file with the desktop's default handler; an executable file is run
// with the parameters. Failure is silent.
void RunFile(std::string_view file, std::string_view parameters = {});
// Runs the command line (no shell) and waits for it without time limit: its
// exit code, or -1 when it could not be started. showMode is accepted for the
// callers' sake; programs here show their own windows.
int RunAndWait(std::string_view commandLine, int showMode = 1);

// ---- Numbers, dates and texts ----

// x rounded half away from zero to the given number of decimals, judged on
// its 15-digit decimal text (so 1.005 gives 1.01).
double RoundDecimals(int digits, double x);
// A date-time counted in days since 1899-12-30, the fraction the time of day.
std::string DateToText(double dateTime);      // "yyyy-mm-dd"
std::string DateTimeToText(double dateTime);  // "yyyy-mm-dd hh:mm:ss"
// The pieces before each separator; text after the last separator is not added.
std::vector<std::string> SplitText(std::string_view text, std::string_view separator);
// list[index] when index is below the count, else the default. A negative
// index raises std::out_of_range, the list's index error.
std::string ListItemOrDefault(const std::vector<std::string>& list, int index,
                              std::string_view defaultValue);
// Replaces "&#n;" by the character of code unit n (decimal, or hexadecimal as
// "&#x4E2D;"); characters GBK cannot hold become "?". A text without ";"
// comes back unchanged; every ";" is dropped.
std::string DecodeHtmlEntities(std::string_view text);

// ---- Files and folders ----

// Deletes every file of dir whose name matches mask ("*" and "?", without
// case; "*.*" matches every name). Entries that cannot be deleted are passed over.
void DeleteFilesInDir(std::string_view dir, std::string_view mask);
// True when name matches the mask as the platform's file search matches it.
bool MatchesFileMask(std::string_view name, std::string_view mask);
// One string of a Windows executable's version resource: the string table
// named by the first entry of "\VarFileInfo\Translation" (language and code
// page as eight hexadecimal digits), its string valueName (ASCII), in UTF-8.
// A file that is missing, no PE file or without a version resource leaves
// value unchanged; with a resource value is emptied first, so a missing
// string gives an empty value.
void GetFileVersionValue(std::string_view fileName, std::string_view valueName, std::string& value);
// The system's library folder (where the platform keeps its shared libraries).
std::string GetSystemDir();
// The user's private temporary folder, without a trailing separator: created
// on first use with owner-only rights; a folder of the same name that another
// user owns or that is a link is never used. Empty when none can be had.
std::string GetTempDir();

}  // namespace quillo
