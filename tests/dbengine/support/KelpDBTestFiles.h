#pragma once
// Scratch database files for the engine's tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "dbengine/file/KelpDBFileIO.h"
#include "platform/DatabaseError.h"

namespace quillo::testing {

// A fresh folder per test, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    auto base = std::filesystem::temp_directory_path() /
                ("kelpdb-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    path_ = base;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    for (auto& e : std::filesystem::directory_iterator(path_, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
  static inline int counter_ = 0;
};

inline std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const std::string& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A plain (unencrypted, uncompressed) new database file.
inline std::string CreatePlainDatabase(const ScratchDir& dir, const std::string& name = "test.kdb") {
  std::string file = dir.File(name);
  TKelpDBFileIO io;
  EXPECT_TRUE(io.CreateDatabase(file, {}));
  return file;
}

// The message of the database error fn raises; empty when it raises none.
template <typename Fn>
std::string ErrorOf(Fn&& fn) {
  try {
    fn();
  } catch (const EDatabaseError& e) {
    return e.what();
  }
  return "";
}

}  // namespace quillo::testing
