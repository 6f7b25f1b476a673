#pragma once
// Database files with tables for the dataset, database and session tests.
#include <memory>
#include <string>
#include <vector>

#include "dbengine/dataset/KelpTable.h"
#include "dbengine/support/KelpDBTestFiles.h"

namespace quillo::testing {

// Creates the tables in a new plain database file (or an encrypted one when
// a password is given). Each table: name, fields, then indexes.
struct TableSpec {
  std::string name;
  std::vector<TKelpFieldDesc> fields;
  struct Index {
    std::string name;
    TKDIndexOptions options;
    std::vector<std::string> fields;
  };
  std::vector<Index> indexes;
};

inline std::string CreateDatabaseWith(const TempFolder& dir, const std::vector<TableSpec>& tables,
                                      const std::string& name = "test.kdb", const std::string& password = "") {
  std::string file = (dir / name);
  TKelpDBFileIO creator;
  EXPECT_TRUE(creator.CreateDatabase(file, {.Encrypt = !password.empty(), .Password = password}));
  TKelpDBFileIO io;
  io.Open(file, mtDisk, false);
  if (!password.empty()) {
    EXPECT_TRUE(io.CheckPassword(password));
  }
  for (const TableSpec& t : tables) {
    EXPECT_TRUE(io.CreateTable(t.name, t.fields)) << t.name;
    for (const auto& ix : t.indexes) EXPECT_TRUE(io.CreateIndex(t.name, ix.name, ix.options, ix.fields)) << ix.name;
  }
  return file;
}

// "People": ID Integer, NAME String(20); index ByName on NAME.
inline TableSpec PeopleTable() {
  return {"People", {{"ID", ftInteger, 0, 0}, {"NAME", ftString, 20, 0}}, {{"ByName", 0, {"NAME"}}}};
}

// "fhm": an order table with every kind of value the program keeps.
inline TableSpec OrderTable() {
  return {"fhm",
          {{"ID", ftAutoInc, 0, 0},
           {"BH", ftString, 20, 0},
           {"SJR", ftString, 30, 0},
           {"SEL", ftBoolean, 0, 0},
           {"PRINTED", ftBoolean, 0, 0},
           {"RQ", ftDate, 0, 0},
           {"SJ", ftTime, 0, 0},
           {"DT", ftDateTime, 0, 0},
           {"JE", ftFloat, 0, 0},
           {"MEMO", ftMemo, 0, 0}},
          {{"ByBH", 0, {"BH"}}}};
}

inline std::unique_ptr<TKelpTable> MakeTable(const std::string& file, const std::string& table,
                                             const std::string& name = "Table1") {
  auto t = std::make_unique<TKelpTable>();
  t->SetName(name);
  t->SetDatabaseName(file);
  t->SetTableName(table);
  return t;
}

}  // namespace quillo::testing
