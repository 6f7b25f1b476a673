// Build-time tool: writes "regulation.tdb", "KDDGZ.tdb" and "empty.tdb" into
// the folder given as its argument.
#include <cstdio>
#include <exception>

#include "core/DeliveredDatabases.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  try {
    quillo::WriteDeliveredDatabases(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
