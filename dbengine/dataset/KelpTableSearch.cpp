// Searches of a table: Locate and Lookup, by a binary search on an index
// whose fields are exactly the key fields, else by a scan of the shown
// records that reads only the key fields from the file.
#include <algorithm>

#include "dbengine/dataset/KelpTable.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/KelpTableIOKeys.h"

namespace quillo {

namespace {

bool IsTextField(const TField* f) {
  const TFieldType t = f->DataType();
  return t == ftString || t == ftFixedChar || t == ftWideString;
}

// Element i of an array of key values; a single value is the first key's.
Variant KeyValue(const Variant& keyValues, std::size_t i) {
  if (keyValues.IsArray()) {
    const auto& items = keyValues.Items();
    return i < items.size() ? items[i] : Variant::Null();
  }
  return i == 0 ? keyValues : Variant::Null();
}

// Whether every key is a stored field of the table (not calculated or lookup).
bool AllStored(const std::vector<TField*>& keys) {
  return std::all_of(keys.begin(), keys.end(),
                     [](const TField* f) { return f->FieldKind() == TFieldKind::fkData && f->FieldNo() > 0; });
}

}  // namespace

int TKelpTable::FindIndexForFields(const std::vector<TField*>& keys, bool caseInsensitive) const {
  if (!tableIO_ || keys.empty()) return -1;
  const bool anyText = std::any_of(keys.begin(), keys.end(), IsTextField);
  const auto& defs = tableIO_->IndexDefs();
  for (std::size_t i = 0; i < defs.size(); ++i) {
    const auto& nos = defs[i].FieldNos;
    if (nos.size() != keys.size()) continue;
    bool same = true;
    for (std::size_t j = 0; j < keys.size() && same; ++j) same = keys[j]->FieldNo() == nos[j] + 1;
    if (!same) continue;
    if (anyText && ((defs[i].Options & tiCaseInsensitive) != 0) != caseInsensitive) continue;
    return int(i);
  }
  return -1;
}

int32_t TKelpTable::SearchByIndex(int indexNo, const TFieldBuffers& keys, bool partial) {
  const TKelpIndexList& whole = tableIO_->IndexList(indexNo + 1);
  int compare = -2;
  const int32_t first = tableIO_->SearchIndexBound(keys, whole, partial, 0, compare, true, indexNo);
  if (compare != 0) return -1;
  const int32_t last = tableIO_->SearchIndexBound(keys, whole, partial, 0, compare, false, indexNo);
  // Of the equal records, the first one the dataset shows, as a scan of the
  // shown records would find it; a hidden equal record does not hide a
  // visible one.
  int32_t best = -1;
  for (int32_t p = first; p <= last; ++p) {
    const int32_t at = recordList_.PosOfRecord(whole[p].RecordNo);
    if (at >= 0 && (best < 0 || at < best)) best = at;
  }
  return best;
}

int32_t TKelpTable::ScanForKey(const std::vector<TField*>& keys, TRecordBuffer keyBuffer, TLocateOptions options) {
  TFieldBuffers values;
  RecordToFieldBuffers(keyBuffer, values);
  const bool ci = (options & loCaseInsensitive) != 0;
  const bool partial = (options & loPartialKey) != 0;
  std::vector<int> fieldNos;
  std::vector<TKelpPlainValue> wanted;
  for (TField* f : keys) {
    fieldNos.push_back(f->FieldNo() - 1);
    wanted.push_back(PlainValueOf(values.Items(f->FieldNo() - 1)));
  }
  const auto& defs = tableIO_->FieldDefs();
  TMemoryStream stored;
  for (int32_t pos = 0; pos < recordList_.Count(); ++pos) {
    const int32_t recordNo = recordList_[pos].RecordNo;
    bool match = true;
    for (std::size_t j = 0; j < fieldNos.size() && match; ++j) {
      tableIO_->ReadFieldData(stored, recordNo, fieldNos[j]);
      TKelpPlainValue value{stored.Memory(), std::size_t(stored.Size())};
      match = CompareFieldValue(wanted[j], value, defs[std::size_t(fieldNos[j])].FieldType, ci, partial) == 0;
    }
    if (match) return pos;
  }
  return -1;
}

int32_t TKelpTable::LocateRecord(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  UpdateCursorPos();
  std::vector<TField*> keys;
  GetFieldList(keys, keyFields);
  if (keys.empty()) return -1;
  TRecordBuffer buffer = TempBuffer();
  InternalInitRecord(buffer);
  TFilterBufferScope keyBuffer(*this, buffer);
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i]->SetValue(KeyValue(keyValues, i));
  const bool partial = (options & loPartialKey) != 0;
  const int indexNo = FindIndexForFields(keys, (options & loCaseInsensitive) != 0);
  // A partial text key on a multi-field index does not bound one run of
  // the index order; only a scan finds every match then.
  if (indexNo < 0 || (partial && keys.size() > 1)) return ScanForKey(keys, buffer, options);
  TFieldBuffers values;
  RecordToFieldBuffers(buffer, values);
  return SearchByIndex(indexNo, values, partial);
}

bool TKelpTable::Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckActive();
  std::vector<TField*> keys;
  GetFieldList(keys, keyFields);
  if (!AllStored(keys)) return TKDEDataSet::Locate(keyFields, keyValues, options);
  CheckBrowseMode();
  DoBeforeScroll();
  const int32_t pos = LocateRecord(keyFields, keyValues, options);
  if (pos < 0) return false;
  cursor_ = pos;
  Resync(rmExact | rmCenter, dcCursor);
  DoAfterScroll();
  return true;
}

Variant TKelpTable::Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields) {
  CheckActive();
  std::vector<TField*> keys;
  GetFieldList(keys, keyFields);
  if (!AllStored(keys)) return TKDEDataSet::Lookup(keyFields, keyValues, resultFields);
  std::vector<TField*> results;
  GetFieldList(results, resultFields);
  const int32_t pos = LocateRecord(keyFields, keyValues, 0);
  if (pos < 0) return Variant::Null();
  TRecordBuffer buffer = TempBuffer();
  ReadRecordData(buffer, pos);
  GetCalcFields(buffer);
  TFilterBufferScope found(*this, buffer);
  if (results.size() == 1) return results[0]->Value();
  std::vector<Variant> values;
  for (TField* f : results) values.push_back(f->Value());
  return VarArrayOf(std::move(values));
}

}  // namespace quillo
