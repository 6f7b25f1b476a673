#pragma once
// The filter of one table dataset: the parser of its Filter text and the
// resolver that hands the parser the fields of the record in the filter
// buffer, plus the passes that test records with it (applying a filter and
// FindFirst/FindNext/FindPrior/FindLast).
//
// A pass decodes only the fields the filter reads unless OnFilterRecord, the
// RecordFilter hook or calculated fields may look at any field. A filter that
// is "F = n" or an OR chain of such terms on an indexed integer field is
// answered through the index: the same records, in the order of the list.
#include <cstdint>
#include <memory>
#include <optional>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/filter/FilterParser.h"
#include "dbengine/table/KelpIndexList.h"
#include "platform/DataSet.h"

namespace quillo {

class TField;
class TFieldBuffers;
class TKelpTable;

class TKelpTableFilter : public TFilterFieldResolver {
 public:
  explicit TKelpTableFilter(TKelpTable& table);

  // Parses the text (a syntax or type error raises and leaves nothing parsed);
  // an empty text parses to nothing, which accepts every record. The text
  // prepared last is not parsed again.
  void Prepare(const std::string& text);
  // The fields may have changed (the table closed or opened): parse afresh.
  void Forget();

  // The entries of the table's record list that the record test accepts, in
  // list order. Reports progress and shows the wait cursor as it goes.
  TKelpIndexList Pass();
  // The first position from `from` stepping by `step` whose record the test
  // accepts; -1 when none.
  int32_t Find(int32_t from, int step);

  TFilterField FilterFieldByName(std::string_view name) override;
  std::string_view FilterFieldData(const TFilterField& field) override;

 private:
  class ScanState;

  // Whether the record in the filter buffer passes OnFilterRecord, the
  // RecordFilter hook and the parsed text, in that order.
  bool Accepts();
  // Any test besides the parsed text, or calculated fields: the whole record is needed.
  bool NeedsWholeRecord() const;
  // Reads the record at pos of the table's list into the filter buffer.
  void ReadForTest(int32_t pos, TFieldBuffers* usedOnly);
  // The kept entries through an index when the text allows; false otherwise.
  bool KeyTermsPass(TKelpIndexList& kept);
  // A filter bounding a Date field that leads an ascending index: only the
  // listed records whose day lies within the bounds are read and tested
  // (KelpTableFilterRange.cpp); false when the text allows no such pass or
  // the bounds keep too much of the list for it to pay.
  bool DateRangePass(TFieldBuffers& used, TKelpIndexList& kept);
  // A filter holding "F = 'text'" (an AND chain may hold more) with F
  // leading an index that compares at least as loosely as the filter: only
  // the records the index places at that text are read and tested
  // (KelpTableFilterTextKey.cpp); false when the text allows no such pass.
  bool TextKeyPass(TFieldBuffers& used, TKelpIndexList& kept);
  // Reads and tests the records at positions start..end of an index list,
  // keeping those the test accepts in the order of the dataset's list.
  void TestIndexRange(const TKelpIndexList& byIndex, int32_t start, int32_t end, TFieldBuffers& used,
                      TKelpIndexList& kept);
  // The first index led by the table field (ascending ones only when asked); -1: none.
  int IndexLedBy(int fieldNo, bool ascendingOnly) const;
  // Key buffers for the table's fields in which only fieldNo holds a value.
  TFieldBuffers OneFieldKey(int fieldNo, uint8_t* slot, int size) const;
  std::string_view Keep(int fieldIndex, std::string text);
  // Dataset field indexes the parsed text reads.
  std::vector<int> UsedFields() const;
  // Field buffers over the record under test with only those fields active.
  std::unique_ptr<TFieldBuffers> UsedFieldBuffers();

  TKelpTable& table_;
  TFilterParser parser_;
  std::optional<std::string> preparedText_;  // the text parser_ was prepared with
  bool hasText_ = false;                     // parser_ holds a parsed text
  TRecordBuffer buffer_ = nullptr;   // the record under test
  // Converted texts of the record under test, by field index (a deque:
  // growing it moves no text a filter still holds).
  std::deque<std::string> texts_;
};

}  // namespace quillo
