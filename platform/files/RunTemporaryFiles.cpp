#include "platform/files/RunTemporaryFiles.h"

#include <filesystem>
#include <mutex>
#include <set>

namespace quillo {
namespace {

struct TNotedFiles {
  std::mutex lock;
  std::set<std::string> paths;
};

TNotedFiles& Noted() {
  static TNotedFiles noted;
  return noted;
}

}  // namespace

void NoteRunTemporaryFile(const std::string& path) {
  std::lock_guard<std::mutex> guard(Noted().lock);
  Noted().paths.insert(path);
}

void RemoveRunTemporaryFiles() {
  std::set<std::string> paths;
  {
    std::lock_guard<std::mutex> guard(Noted().lock);
    paths.swap(Noted().paths);
  }
  // A file already gone (or a folder put there since) is passed over.
  for (const std::string& path : paths) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
  }
}

}  // namespace quillo
