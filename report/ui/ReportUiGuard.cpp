#include "report/ui/ReportUiGuard.h"

#include <cstdio>
#include <exception>

#include "platform/ports/PromptPort.h"

namespace quillo {

void ShowReportError(const std::string& text) {
  try {
    Prompts().MessageBox(text, "错误", MB_OK | MB_ICONERROR);
  } catch (const std::exception& e) {
    // No prompt port (a headless run): the error still must not be lost.
    std::fprintf(stderr, "quillo: %s (%s)\n", text.c_str(), e.what());
  }
}

bool GuardedSlot(const std::function<void()>& work) {
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    ShowReportError(e.what());
  } catch (...) {
    ShowReportError("未知错误");
  }
  return false;
}

}  // namespace quillo
