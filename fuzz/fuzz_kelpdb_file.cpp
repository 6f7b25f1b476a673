// Feeds arbitrary bytes to the database reader as a memory database: open
// (signature, version, options, directory), table headers, record and index
// chunk chains, and every field of every record. Any outcome but a database
// error is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbengine/support/KelpDBExercise.h"
#include "platform/files/DatabaseError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    quillo::testing::ExerciseDatabaseBytes(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const quillo::EDatabaseError&) {
  }
  return 0;
}
