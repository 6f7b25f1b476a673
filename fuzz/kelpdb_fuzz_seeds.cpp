// Writes the seed files of the database fuzz target into the given folder:
// an empty database and small valid files made the way the tests make them.
#include <cstdio>
#include <fstream>
#include <string>

#include "dbengine/support/KelpDBSampleFiles.h"

namespace {

void Write(const std::string& dir, const std::string& name, const std::string& bytes) {
  std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string EmptyDatabase(bool withTables) {
  using namespace quillo;
  TMemoryStream stream;
  std::string name = RegisterMemoryDBStream(&stream);
  {
    TKelpDBFileIO io(nullptr, mtMemory);
    io.CreateDatabase(name, {});
    if (withTables) {
      io.Open(name, mtMemory, false);
      io.CreateTable("A", {{"ID", ftAutoInc, 0, 0}, {"D", ftDate, 0, 0}, {"S", ftFixedChar, 4, 0}});
      io.CreateTable("B", {{"X", ftLargeint, 0, 0}, {"G", ftGraphic, 0, 0}});
      io.CreateIndex("B", "ByX", tiUnique | tiDescending, {"X"});
      io.SetComments("seed", "");
    }
  }
  UnregisterMemoryDBStream(name);
  return quillo::testing::BytesOf(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s folder\n", argv[0]);
    return 2;
  }
  Write(argv[1], "seed-empty.kdb", EmptyDatabase(false));
  Write(argv[1], "seed-tables.kdb", EmptyDatabase(true));
  Write(argv[1], "seed-records.kdb", quillo::testing::SampleDatabaseBytes());
  Write(argv[1], "seed-coded.kdb", quillo::testing::SampleDatabaseBytes(true));
  return 0;
}
