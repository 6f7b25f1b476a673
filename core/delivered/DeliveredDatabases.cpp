/*
 * Builds each delivered database file from its layout. A new database is created under the target
 * path plus ".new", every table and index of the layout is added, and the file is flushed and
 * closed. The regulation layout's file then gets its delivered rows, and only after that is the
 * temporary renamed onto the target. WriteDeliveredDatabases does this for every layout of
 * DeliveredDatabaseFiles, creating the folder first.
 */
#include "core/delivered/DeliveredDatabases.h"

#include <cstdio>
#include <filesystem>

#include "core/schema/DatabasePassword.h"
#include "core/delivered/DeliveredRows.h"
#include "dbengine/file/KelpDBFileIO.h"
#include "platform/files/DatabaseError.h"

namespace quillo {
namespace {

void CreateTables(TKelpDBFileIO& io, const DatabaseFileSchema& schema) {
  for (const TableSchema& table : schema.tables) {
    std::vector<TKelpFieldDesc> fields;
    for (const FieldSchema& f : table.fields) fields.push_back({f.name, f.type, f.size, 0});
    if (!io.CreateTable(table.name, fields)) DatabaseError("Cannot create table " + table.name);
    for (const IndexSchema& index : table.indexes) {
      // The primary index of an AutoInc field comes with the table.
      const FieldSchema* only = index.fields.size() == 1 ? table.FindField(index.fields[0]) : nullptr;
      // Only a primary index over exactly one ftAutoInc field is skipped: a primary over two
      // fields, or over one integer field, is still created here.
      if ((index.options & tiPrimary) && only && only->type == ftAutoInc) continue;
      if (!io.CreateIndex(table.name, index.name, index.options, index.fields)) {
        DatabaseError("Cannot create index " + index.name + " on " + table.name);
      }
    }
  }
}

}  // namespace

void WriteDeliveredDatabase(const DatabaseFileSchema& schema, const std::string& path,
                            const TRuleData& rules, const std::string& templatesFolder) {
  const std::string temp = path + ".new";
  // A temporary left by a write that never reached the rename is removed, so CreateDatabase starts
  // from nothing.
  std::filesystem::remove(temp);
  {
    TKelpDBFileIO io;
    if (!io.CreateDatabase(temp, {.CompressBlob = true,
                                   .CompressLevel = 1,
                                   .CompressAlgoName = "ZLIB",
                                   .Encrypt = true,
                                   .EncryptAlgoName = "Blowfish",
                                   .Password = FixedDatabasePassword(),
                                   .CRC32 = true})) {
      DatabaseError("Cannot create database " + temp);
    }
    io.Open(temp, mtDisk, /*exclusive=*/true);
    CreateTables(io, schema);
    io.Flush();
    io.Close();
  }
  // The layout is matched by object identity, not by name, so a copy of the regulation layout gets
  // no rows. io has been closed by now, and the rows go in through tables of their own.
  if (&schema == &RegulationDatabaseSchema()) WriteDeliveredRows(temp, FixedDatabasePassword(), rules, templatesFolder);
  // Renaming last keeps the target from ever holding a half-written file; an exception in any step
  // above skips this line.
  std::filesystem::rename(temp, path);
}

void WriteDeliveredDatabases(const std::string& folder, const TRuleData& rules,
                             const std::string& templatesFolder) {
  std::filesystem::create_directories(folder);
  for (const DatabaseFileSchema& schema : DeliveredDatabaseFiles()) {
    WriteDeliveredDatabase(schema, (std::filesystem::path(folder) / schema.fileName).string(), rules,
                           templatesFolder);
  }
}

}  // namespace quillo
