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
#include "dbengine/table/KelpReadAhead.h"
#include "platform/data/DataSet.h"

namespace quillo {

class TField;
class TFieldBuffers;
class TKelpTable;
class TKelpTableIO;

class TKelpTableFilter : public TFilterFieldResolver {
 public:
  explicit TKelpTableFilter(TKelpTable& table);

  // Parses the text (a syntax or type error raises and leaves nothing parsed);
  // an empty text parses to nothing, which accepts every record. The text
  // prepared last is not parsed again.
  void Prepare(const std::string& text);
  // The fields may have changed (the table closed or opened): parse afresh.
  // The last pass's outcome is kept only while the table stays loaded
  // (another dataset holds it open), so the table is the same one.
  void Forget(bool tableStaysLoaded = false);

  // The entries of the table's record list that the record test accepts, in
  // list order. Reports progress and shows the wait cursor as it goes. At
  // open (reopened with its filter) the last pass's records may be taken
  // instead, when nothing can have changed the outcome; a Refresh or a
  // filter change always tests.
  TKelpIndexList Pass(bool atOpen = false);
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
  // A filter bounding a Date or DateTime field that leads an index: only
  // the listed records whose day lies within the bounds are read and tested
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

  // The records the last pass kept, by record number, and what they were
  // kept for: a pass of the same text and options over the same records
  // while no writer of any process has changed the table (the list re-sorted
  // by another index, reopened with its filter) keeps exactly these again,
  // so it takes them from here in its list's order instead of reading
  // (KelpTableFilterReuse.cpp). Not for tests whose outcome may change with
  // the same records: handlers, calculated fields, a clock reading that
  // differs (GETDATE).
  struct PassOutcome {
    std::string Text;
    std::string ClockValues;  // what the clock gave the parsed tree
    unsigned Options = 0;
    std::string Database;
    TKelpTableIO* TableIO = nullptr;
    TKelpReadStamp Stamp;
    int32_t Tested = 0;        // records of the list the pass tested
    std::vector<bool> Kept;  // by record number
    std::vector<int32_t> KeptRecords;  // the same records, as numbers
  };
  std::optional<PassOutcome> lastPass_;
  // The pass itself (without the outcome kept).
  TKelpIndexList Test();
  // Whether a pass now may take or keep an outcome: its stamp when so.
  bool Reusable(TKelpReadStamp& stamp) const;
  bool TakeLastPass(const TKelpReadStamp& stamp, TKelpIndexList& kept) const;
  void KeepLastPass(const TKelpReadStamp& stamp, const TKelpIndexList& kept);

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
