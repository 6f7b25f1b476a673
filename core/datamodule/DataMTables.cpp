// The data module's table access: opening tables and the short reads.
#include "core/datamodule/DataM.h"
#include "core/schema/DatabasePassword.h"
#include "core/datamodule/TableCloser.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/NumberText.h"

namespace quillo {

bool TDataModule1::OpenTable(TKelpTable& table, const std::string& databaseName, const std::string& tableName,
                             const std::string& filter, const std::string& indexName, bool filtered) {
  try {
    table.Close();
    table.SetDatabaseName(databaseName);
    table.SetPassword(FixedDatabasePassword());
    table.SetTableName(tableName);
    table.SetIndexName(indexName);
    table.SetFilter(filter);
    table.SetFiltered(filtered);
    // A database found damaged or read-only at start is only read: any write
    // the operations' own checks miss is refused by the dataset.
    table.SetReadOnly(!program_.DatabaseRefusal.empty() && databaseName == DatabasePath());
    // The open reads the first record again after its filter pass and tells
    // the controls once (a second First would make every footer and colour
    // pass over the listed records again).
    table.Open();
  } catch (const EDatabaseError&) {
    // A filter the engine refuses is found only after the table opened:
    // callers are promised a closed table whatever failed.
    try {
      table.Close();
    } catch (const EDatabaseError&) {
    }
  }
  return table.Active();
}

bool TDataModule1::IsTableExists(const std::string& tableName) {
  KelpDatabase.Close();
  KelpDatabase.SetFileName(DatabasePath());
  KelpDatabase.SetPassword(FixedDatabasePassword());
  TableCloser disconnect(KelpDatabase);
  KelpDatabase.Open();
  return KelpDatabase.TableExists(tableName);
}

void TDataModule1::GetUserList(std::vector<std::string>& items, int mode) {
  items.clear();
  if (mode != 0 && mode != 1) return;
  if (mode == 1) items.push_back("全部");
  TableCloser closer(TempQ);
  OpenTable(TempQ, DatabasePath(), "logintable", "", "ID", false);
  if (!TempQ.Active()) return;
  for (TempQ.First(); !TempQ.Eof(); TempQ.Next()) {
    const std::string user = TempQ.FieldByName("username").AsString();
    if (mode == 0)
      items.push_back(TempQ.FieldByName("ID").AsString() + "： " + user + " --" +
                      TempQ.FieldByName("loginweb").AsString());
    else
      items.push_back(user);
  }
}

std::string TDataModule1::ResultDBFieldStr(std::string_view /*dbPath*/, const std::string& table,
                                           const std::string& filter, const std::string& index,
                                           const std::string& field, const std::string& defaultValue) {
  TableCloser closer(TempQ);
  OpenTable(TempQ, DatabasePath(), table, filter, index, !filter.empty());
  if (!TempQ.Active() || TempQ.IsEmpty()) return defaultValue;
  TempQ.First();
  return TempQ.FieldByName(field).AsString();
}

bool TDataModule1::ResultDBFieldBool(std::string_view /*dbPath*/, const std::string& table, const std::string& filter,
                                     const std::string& index, const std::string& field, bool defaultValue) {
  TableCloser closer(TempQ);
  OpenTable(TempQ, DatabasePath(), table, filter, index, !filter.empty());
  if (!TempQ.Active() || TempQ.IsEmpty()) return defaultValue;
  TempQ.First();
  return TempQ.FieldByName(field).AsBoolean();
}

void TDataModule1::GetBDFieldList(const std::string& table, const std::string& index, const std::string& field,
                                  const std::string& filter, const std::string& firstItem,
                                  std::vector<std::string>& items) {
  std::string unused;
  GetBDFieldListA(table, index, field, filter, firstItem, {}, {}, items, unused);
}

void TDataModule1::GetBDFieldListA(const std::string& table, const std::string& index, const std::string& field,
                                   const std::string& filter, const std::string& firstItem,
                                   const std::string& markField, const std::string& markValue,
                                   std::vector<std::string>& items, std::string& markedValue) {
  items.clear();
  markedValue.clear();
  if (!firstItem.empty()) items.push_back(firstItem);
  TableCloser closer(TempQ);
  OpenTable(TempQ, DatabasePath(), table, filter, index, !filter.empty());
  if (!TempQ.Active()) return;
  TField& value = TempQ.FieldByName(field);
  TField* mark = markField.empty() ? nullptr : &TempQ.FieldByName(markField);
  for (TempQ.First(); !TempQ.Eof(); TempQ.Next()) {
    items.push_back(value.AsString());
    if (mark && mark->AsString() == markValue) markedValue = items.back();
  }
}

}  // namespace quillo
