#pragma once
// Questions and messages put to the user. Code below the user interface asks
// through this port; the program installs its Qt implementation, tests a
// ScriptedPrompts with the answers set in advance.
#include <string>

namespace quillo {

// Message box flags and results, as the platform numbers them.
inline constexpr int MB_OK = 0x00;
inline constexpr int MB_OKCANCEL = 0x01;
inline constexpr int MB_YESNOCANCEL = 0x03;
inline constexpr int MB_YESNO = 0x04;
inline constexpr int MB_ICONERROR = 0x10;
inline constexpr int MB_ICONQUESTION = 0x20;
inline constexpr int MB_ICONWARNING = 0x30;
inline constexpr int MB_ICONINFORMATION = 0x40;
inline constexpr int MB_DEFBUTTON2 = 0x100;  // the second button (取消, 否) is the default
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

class PromptPort {
 public:
  virtual ~PromptPort() = default;

  // A modal message box; returns the id of the button pressed (IDOK, ...).
  virtual int MessageBox(const std::string& text, const std::string& caption, int flags) = 0;

  // A modal one-line text input preset with value. True and value := the
  // typed text on OK; false and value untouched on Cancel. Password input
  // shows every character as "*"; at most maxLength characters can be typed.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt, bool password,
                          int maxLength, std::string& value) = 0;

  // The folder browser, starting at folder; true and folder := the choice.
  virtual bool BrowseForFolder(const std::string& title, std::string& folder) = 0;
};

// The installed port. Asking with none installed raises std::logic_error, so
// a prompt never goes unnoticed in a headless run.
PromptPort& Prompts();
// Installs port (or none); returns the one it replaces.
PromptPort* SetPromptPort(PromptPort* port);

// Installs a port for a scope and puts the previous one back.
class ScopedPromptPort {
 public:
  explicit ScopedPromptPort(PromptPort& port);
  ~ScopedPromptPort();
  ScopedPromptPort(const ScopedPromptPort&) = delete;
  ScopedPromptPort& operator=(const ScopedPromptPort&) = delete;

 private:
  PromptPort* previous_;
};

}  // namespace quillo
