#pragma once
// The layout of every table in the database files delivered with the program:
// the single source from which the generator writes the files and against
// which tests check them.
#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/format/KelpDBFormat.h"
#include "platform/data/FieldType.h"

namespace quillo {

struct FieldSchema {
  std::string name;
  TFieldType type;
  int size = 0;  // GBK bytes for text fields, 0 for every other type
};

struct IndexSchema {
  std::string name;
  std::vector<std::string> fields;
  TKDIndexOptions options = 0;
};

struct TableSchema {
  std::string name;
  std::vector<FieldSchema> fields;
  // The primary index of an AutoInc field is made together with the table and
  // is listed here too, so the list is every index the file holds.
  std::vector<IndexSchema> indexes;

  const FieldSchema* FindField(const std::string& fieldName) const;
  const IndexSchema* FindIndex(const std::string& indexName) const;
};

struct DatabaseFileSchema {
  std::string fileName;
  std::vector<TableSchema> tables;

  const TableSchema* FindTable(const std::string& tableName) const;
};

// "regulation.tdb", "KDDGZ.tdb" and "empty.tdb", in that order.
const std::vector<DatabaseFileSchema>& DeliveredDatabaseFiles();

const DatabaseFileSchema& RegulationDatabaseSchema();
const DatabaseFileSchema& CourierRuleDatabaseSchema();
const DatabaseFileSchema& EmptyOrderDatabaseSchema();

}  // namespace quillo
