#include "app/HandlerGuard.h"

#include <cstdio>
#include <string>

#include "app/ApplicationTitle.h"
#include "app/ChineseErrorText.h"
#include "platform/files/DatabaseError.h"
#include "platform/ports/PromptPort.h"

namespace quillo {

void ReportException(std::exception_ptr error) noexcept {
  std::string text;
  try {
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return;
  } catch (const std::exception& e) {
    text = ChineseErrorText(e.what());
  } catch (...) {
    text = "未知错误";
  }
  try {
    Prompts().MessageBox(text, kApplicationTitle, MB_OK | MB_ICONERROR);
  } catch (...) {
    // No way to show it (no port, or the box itself failed): keep it on stderr.
    std::fprintf(stderr, "quillo: %s\n", text.c_str());
  }
}

void RunGuarded(const std::function<void()>& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ReportException(std::current_exception());
  }
}

}  // namespace quillo
