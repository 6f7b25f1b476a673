// A filter pass through a text index: a filter holding "F = 'text'" (the
// buyer query "SDW=... and SName=... and SAddress=... and NOT YDY") reads
// and tests only the records whose key in an index led by F is that text,
// instead of every record of the list. The index compares texts in the
// filter's own collation, so every record the term accepts lies in that key
// range; each is tested with the whole filter, so the records kept, and their
// order (the dataset's list order), are exactly what a scan keeps.
#include <cstring>
#include <vector>

#include "dbengine/dataset/KelpTable.h"
#include "dbengine/dataset/internal/KelpTableFilter.h"
#include "dbengine/table/FieldBuffers.h"
#include "platform/text/TextCodec.h"

namespace quillo {

namespace {
// A key shared by more than this share of the list: reading every record in
// file order costs less than reading these one by one.
constexpr int32_t kMostOfList = 4;
}  // namespace

bool TKelpTableFilter::TextKeyPass(TFieldBuffers& used, TKelpIndexList& kept) {
  TFilterField field;
  std::string text;
  if (!hasText_ || !parser_.TextKeyTerm(field, text)) return false;
  TField& f = table_.Fields()[field.FieldNo];
  if (f.Calculated() || f.FieldNo() <= 0) return false;
  TKelpTableIO* io = table_.tableIO_;
  const int fieldNo = f.FieldNo() - 1;
  const auto& defs = io->FieldDefs();
  if (std::size_t(fieldNo) >= defs.size() || defs[std::size_t(fieldNo)].FieldType != ftString) return false;

  // The record holds GBK: a text that does not come back whole from GBK (or
  // longer than the field) is left to the scan, which compares it as it is.
  const std::string gbk = Utf8ToGbk(text);
  if (gbk.find('\0') != std::string::npos || GbkToUtf8(gbk) != text || gbk.size() > std::size_t(f.DataSize()))
    return false;

  // An index without case finds the records of a filter with or without
  // case; one with case only those of a filter with case.
  const bool filterWithoutCase = (table_.FilterOptions() & foCaseInsensitive) != 0;
  int indexNo = -1;
  const auto& indexes = io->IndexDefs();
  for (std::size_t i = 0; i < indexes.size() && indexNo < 0; ++i) {
    const TKelpIndexDef& x = indexes[i];
    if (x.FieldNos.empty() || x.FieldNos[0] != fieldNo || (x.Options & tiDescending)) continue;
    if (filterWithoutCase && !(x.Options & tiCaseInsensitive)) continue;
    indexNo = int(i);
  }
  if (indexNo < 0) return false;

  std::vector<uint8_t> slot(gbk.size() + 1, 0);
  std::memcpy(slot.data(), gbk.data(), gbk.size());
  TFieldBuffers key = OneFieldKey(fieldNo, slot.data(), int(slot.size()));
  const TKelpIndexList& byText = io->IndexList(indexNo + 1);
  int compare = -2;
  const int32_t start = io->SearchIndexBound(key, byText, false, 1, compare, true, indexNo);
  if (compare != 0) return true;  // no record holds the text: nothing is kept
  const int32_t end = io->SearchIndexBound(key, byText, false, 1, compare, false, indexNo);
  if (int64_t(end) - start + 1 > table_.recordList_.Count() / kMostOfList) return false;
  TestIndexRange(byText, start, end, used, kept);
  return true;
}

}  // namespace quillo
