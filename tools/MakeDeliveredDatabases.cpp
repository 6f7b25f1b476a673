// Build-time tool: writes "regulation.tdb", "KDDGZ.tdb" and "empty.tdb" into
// the folder given as its first argument, with the collection rules of the
// rule folder given as its second. Faulty rule files fail it with every
// problem listed as "file:line: reason".
#include <cstdio>
#include <exception>

#include "core/DeliveredDatabases.h"
#include "core/RuleLint.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <folder> <rule folder>\n", argv[0]);
    return 2;
  }
  try {
    quillo::WriteDeliveredDatabases(argv[1], quillo::LoadRuleFolder(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
