/*
 * Builds empty memory datasets from delivered table layouts and finds a layout by name.
 */
#include "core/schema/SchemaDataSet.h"

#include <stdexcept>

#include "core/schema/TableSchemas.h"
#include "dbengine/dataset/MemoryDataSet.h"

namespace quillo {

void CreateDataSetLike(TMemoryDataSet& dataSet, const TableSchema& table) {
  dataSet.FieldDefs().Clear();
  for (const FieldSchema& field : table.fields) dataSet.FieldDefs().Add(field.name, field.type, field.size);
  dataSet.CreateDataSet();
}

// Files are searched in DeliveredDatabaseFiles order with case-insensitive names, so "fhm"
// resolves to `regulation.tdb`.
const TableSchema& DeliveredTableSchema(const std::string& tableName) {
  for (const DatabaseFileSchema& file : DeliveredDatabaseFiles()) {
    if (const TableSchema* table = file.FindTable(tableName)) return *table;
  }
  throw std::out_of_range("no delivered table " + tableName);
}

}  // namespace quillo
