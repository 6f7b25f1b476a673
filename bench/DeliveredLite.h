#pragma once
// Tables of the delivered database layout in SQLite, for the benchmarks'
// peer: the same columns (the first one the INTEGER PRIMARY KEY) and the same
// indexes.
#include <string>

#include "SqlitePeer.h"
#include "core/TableSchemas.h"

namespace quillo {

inline std::string LiteType(TFieldType type) {
  switch (type) {
    case ftString: return "TEXT";
    case ftMemo:
    case ftBlob: return "BLOB";
    case ftFloat:
    case ftDateTime: return "REAL";
    default: return "INTEGER";
  }
}

inline void CreateLiteTable(Lite& lite, const TableSchema& t) {
  std::string sql = "CREATE TABLE " + t.name + " (";
  for (std::size_t c = 0; c < t.fields.size(); ++c) {
    if (c) sql += ", ";
    sql += t.fields[c].name + " " + (c == 0 ? "INTEGER PRIMARY KEY" : LiteType(t.fields[c].type));
  }
  lite.Exec(sql + ")");
  for (const IndexSchema& x : t.indexes) {
    if (x.options & tiPrimary) continue;  // the INTEGER PRIMARY KEY
    std::string cols;
    for (const std::string& f : x.fields) {
      if (!cols.empty()) cols += ", ";
      cols += f;
      if (x.options & tiCaseInsensitive) cols += " COLLATE NOCASE";
      if (x.options & tiDescending) cols += " DESC";
    }
    lite.Exec("CREATE INDEX " + t.name + "_" + x.name + " ON " + t.name + "(" + cols + ")");
  }
}

}  // namespace quillo
