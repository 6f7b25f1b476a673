#pragma once
// Scratch database files for the engine's tests.
#include <gtest/gtest.h>

#include <string>

#include "dbengine/file/KelpDBFileIO.h"
#include "platform/files/DatabaseError.h"
#include "support/TempFolder.h"

namespace quillo::testing {

// A plain (unencrypted, uncompressed) new database file.
inline std::string CreatePlainDatabase(const TempFolder& dir, const std::string& name = "test.kdb") {
  std::string file = (dir / name);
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
