/*
 * Uses QUILLO_PROGRAM_DIR when it is set and non-empty, made absolute and normalised; otherwise
 * uses the folder of the executable that /proc/self/exe links to.
 */
#include "app/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>

namespace quillo {

std::string ProgramFolder() {
  namespace fs = std::filesystem;
  fs::path folder;
  const char* chosen = std::getenv("QUILLO_PROGRAM_DIR");
  if (chosen && *chosen) {
    std::error_code ec;
    folder = fs::absolute(chosen, ec).lexically_normal();
  } else {
    std::error_code ec;
    folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
  }
  std::string text = folder.string();
  // A path that could not be resolved is empty, and then "/" is returned.
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

}  // namespace quillo
