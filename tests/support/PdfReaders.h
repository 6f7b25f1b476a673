#pragma once
// Reading what a printout shows with tools outside our own code: a shell
// command's output (poppler's pdftotext, pdftoppm, unzip …), the text of a
// PDF, and a page image kept for a look when QUILLO_RENDER_DIR is set.
#include <stdio.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <string>

namespace quillo::testing {

struct CommandResult {
  int status = -1;
  std::string out;
};

// Runs a shell command; its standard output (standard error dropped).
inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) result.out.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline std::string PdfText(const std::string& pdf) { return RunCommand("pdftotext -layout '" + pdf + "' -").out; }

// Keeps the first page of pdf as <QUILLO_RENDER_DIR>/<name>.png, when asked.
inline void KeepFirstPage(const std::string& pdf, const std::string& name, int dpi = 60) {
  if (const char* keep = std::getenv("QUILLO_RENDER_DIR"))
    RunCommand("pdftoppm -r " + std::to_string(dpi) + " -png -singlefile '" + pdf + "' '" + keep + "/" + name + "'");
}

}  // namespace quillo::testing
