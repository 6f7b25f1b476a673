#pragma once
// A memory dataset with the fields of a delivered table, for work on rows of
// that layout that are never stored (the order-head rows of a collection
// trace, benchmarks, tests).
#include <string>

namespace quillo {

class TMemoryDataSet;
struct TableSchema;

// Defines the table's fields on the closed dataset and opens it empty.
void CreateDataSetLike(TMemoryDataSet& dataSet, const TableSchema& table);

// A table of the delivered files by name ("fhm"); raises std::out_of_range
// for a name no file holds.
const TableSchema& DeliveredTableSchema(const std::string& tableName);

}  // namespace quillo
