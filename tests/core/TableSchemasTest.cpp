/*
 * Checks the schemas of the delivered database files against the program's use of them: every
 * table and index it opens by name must exist, each layout must stay within the engine's limits,
 * and the order tables of the empty export file must match those of the main file. FindTable,
 * FindIndex and FindField ignore case, which the list of uses relies on when it spells one index
 * two ways.
 */
#include <gtest/gtest.h>

#include "core/schema/TableSchemas.h"

namespace quillo {
namespace {

// Every table/index pair the program opens by name somewhere, spelled as the
// callers spell it (names compare without case).
TEST(TableSchemas, EveryNamedTableAndIndexExists) {
  // Each entry names a file, a table and an optional index; a null index checks only that the
  // table exists.
  const struct {
    const char* file;
    const char* table;
    const char* index;
  } uses[] = {
      {"regulation.tdb", "fhm", "BH"},
      {"regulation.tdb", "fhm", "SKDDH_Index"},
      {"regulation.tdb", "fhm", "SJJDate_Index"},
      {"regulation.tdb", "fhm", "SOrderDate_Index"},
      {"regulation.tdb", "fhm", "SPLBH_Index"},
      {"regulation.tdb", "fhm", "sname_index"},
      {"regulation.tdb", "fhd", "XH_Index"},
      {"regulation.tdb", "fhd", "XH_index"},
      {"regulation.tdb", "fhd", "BH_Index"},
      {"regulation.tdb", "fhd", "ID"},
      {"regulation.tdb", "report", "ID"},
      {"regulation.tdb", "kdgs", "ID"},
      {"regulation.tdb", "sptable", "ID"},
      {"regulation.tdb", "logintable", "ID"},
      {"regulation.tdb", "UserList", "ID"},
      {"regulation.tdb", "machine", "ID"},
      {"regulation.tdb", "plus", "ID"},
      {"regulation.tdb", "Regm", "BH_index"},
      {"regulation.tdb", "Regd", "BH_Index"},
      {"regulation.tdb", "mastpost", nullptr},
      {"KDDGZ.tdb", "GZTable", "ALLIndex"},
      {"empty.tdb", "fhm", "BH"},
      {"empty.tdb", "fhd", "XH_index"},
  };
  for (const auto& use : uses) {
    const DatabaseFileSchema* file = nullptr;
    // Names compare exactly here; if two files matched, the later one would be used.
    for (const auto& f : DeliveredDatabaseFiles()) {
      if (f.fileName == use.file) file = &f;
    }
    // ASSERT ends the test at the first missing file or table, since the later lookups go through
    // these pointers.
    ASSERT_NE(file, nullptr) << use.file;
    const TableSchema* table = file->FindTable(use.table);
    ASSERT_NE(table, nullptr) << use.file << " " << use.table;
    if (use.index) {
      EXPECT_NE(table->FindIndex(use.index), nullptr) << use.table << " " << use.index;
    }
  }
  // Field names are read without case too ("username" for USERNAME).
  EXPECT_NE(RegulationDatabaseSchema().FindTable("LOGINTABLE")->FindField("username"), nullptr);
}

// Each limit is checked per table, and SCOPED_TRACE names the file and table in any failure.
TEST(TableSchemas, LayoutsFitTheEngineLimits) {
  for (const auto& file : DeliveredDatabaseFiles()) {
    EXPECT_LE(file.tables.size(), 256u);
    for (const auto& t : file.tables) {
      SCOPED_TRACE(file.fileName + " " + t.name);
      EXPECT_LE(t.name.size(), 32u);
      EXPECT_GE(t.fields.size(), 1u);
      EXPECT_LE(t.fields.size(), 95u);
      EXPECT_LE(t.indexes.size(), 32u);
      int autoIncs = 0;
      for (const auto& f : t.fields) {
        EXPECT_LE(f.name.size(), 32u);
        // FindField returning this very field shows no earlier field shares its name.
        EXPECT_EQ(t.FindField(f.name), &f) << "duplicate field " << f.name;
        // Only string fields carry a size, from 1 to 8192; every other type must have size 0.
        if (f.type == ftString) {
          EXPECT_GE(f.size, 1);
          EXPECT_LE(f.size, 8192);
        } else {
          EXPECT_EQ(f.size, 0) << f.name;
        }
        if (f.type == ftAutoInc) {
          ++autoIncs;
          // An AutoInc field always has its primary index of the same name.
          const IndexSchema* primary = t.FindIndex(f.name);
          ASSERT_NE(primary, nullptr);
          EXPECT_EQ(primary->options & tiPrimary, tiPrimary);
          EXPECT_EQ(primary->fields, std::vector<std::string>{f.name});
        }
      }
      EXPECT_LE(autoIncs, 1);
      for (const auto& ix : t.indexes) {
        EXPECT_EQ(t.FindIndex(ix.name), &ix) << "duplicate index " << ix.name;
        EXPECT_GE(ix.fields.size(), 1u);
        EXPECT_LE(ix.fields.size(), 8u);
        // Every indexed name must resolve to a field of the same table.
        for (const auto& name : ix.fields) EXPECT_NE(t.FindField(name), nullptr) << name;
      }
    }
  }
}

TEST(TableSchemas, OrderFilesAgree) {
  // The export copies "empty.tdb", so its order tables must match the program's.
  for (const char* name : {"fhm", "fhd"}) {
    // Fields are compared position by position, so their order matters as well as their names,
    // types and sizes.
    const TableSchema* a = RegulationDatabaseSchema().FindTable(name);
    const TableSchema* b = EmptyOrderDatabaseSchema().FindTable(name);
    ASSERT_TRUE(a && b);
    // The count check stops the loop below from reading past b's fields.
    ASSERT_EQ(a->fields.size(), b->fields.size());
    for (std::size_t i = 0; i < a->fields.size(); ++i) {
      EXPECT_EQ(a->fields[i].name, b->fields[i].name);
      EXPECT_EQ(a->fields[i].type, b->fields[i].type);
      EXPECT_EQ(a->fields[i].size, b->fields[i].size);
    }
    // Indexes are compared by count only.
    EXPECT_EQ(a->indexes.size(), b->indexes.size());
  }
  // Merged orders keep three ids joined by ";" in SOrderID.
  EXPECT_GE(RegulationDatabaseSchema().FindTable("fhm")->FindField("SOrderID")->size, 200);
}

}  // namespace
}  // namespace quillo
