#pragma once
// TMemoryDataSet: a dataset whose records live only in memory, for the
// working lists of the data module and the windows (the lines of the order
// on screen, statistics, colour rules, pick lists). Fields are defined in
// code; the records are never written anywhere.
//
//   TMemoryDataSet Lines;
//   Lines.FieldDefs().Add("XH", ftInteger);
//   Lines.FieldDefs().Add("HWName", ftString, 200);
//   Lines.CreateDataSet();                   // open and empty
//   Lines.SetIndexFieldNames("HWName;XH");   // shown sorted, kept sorted
//   Lines.SetFilter("HWName LIKE '%x%'");    // the engine's filter language
//   Lines.SetFiltered(true);
//
// Fields come from FieldDefs, or, when FieldDefs is empty, from the
// persistent data fields added to Fields() before opening. Records stay while
// the dataset is closed; CreateDataSet, EmptyDataSet and a change of the
// field layout drop them.
//
// Order: with IndexFieldNames empty, the order records were appended or
// inserted in; otherwise ascending by those fields (texts in the program's
// collation, a field without a value first), records with equal keys in the
// order they were added. A posted record moves to its place.
//
// Filter: Filter, Filtered, FilterOptions and OnFilterRecord select the
// records shown. A record that no longer passes after a post leaves the view;
// a new record that does not pass is stored but not shown. A filter text that
// does not parse, or an error while filtering, leaves the records shown and
// the properties as they were.
#include <cstdint>
#include <memory>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dbengine/filter/FilterFieldResolver.h"
#include "dbengine/filter/FilterParser.h"
#include "platform/data/DataSet.h"

namespace quillo {

class TMemoryDataSet : public TDataSet {
 public:
  explicit TMemoryDataSet(TComponent* owner = nullptr);
  ~TMemoryDataSet() override;

  // Drops every record and opens the dataset with its field definitions.
  void CreateDataSet();
  // Drops every record without any record event (a pending edit or insert is
  // cancelled first); the controls hear one data-set change.
  void EmptyDataSet();
  // Records stored, shown or not.
  int StoredRecordCount() const { return static_cast<int>(records_.size()); }

  const std::string& IndexFieldNames() const { return indexFieldNames_; }
  // Names separated by ";". On an open dataset a pending edit is posted first
  // and the current record stays current; an unknown name raises the field's
  // "not found" error and changes nothing.
  void SetIndexFieldNames(std::string names);

  void SetFilterText(std::string text) override;
  void SetFilterOptions(TFilterOptions options) override;
  void SetFiltered(bool value) override;

  // As every dataset's Locate. An exact, case-sensitive search whose fields
  // lead IndexFieldNames (texts and integers) is answered from the index.
  bool Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) override;

  // The next (or prior) record from the current one, or from the first (the
  // last) with restart, that passes OnFilterRecord and the filter text,
  // whether Filtered is on or not. Becomes current when found.
  bool FindRecord(bool restart, bool goForward) override;

  void SetRecNo(int value) override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  bool GetFieldData(TField* field, void* buffer) override;
  void SetFieldData(TField* field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;

 protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& buffer) override;
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  TGetResult GetRecordAt(TRecordBuffer buffer, int recNo) override;
  int GetRecordSize() override { return RecordSize(); }
  void InternalInitRecord(TRecordBuffer buffer) override;
  void ClearCalcFields(TRecordBuffer buffer) override;

  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() override { return open_; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override { cursor_ = -1; }
  void InternalLast() override { cursor_ = static_cast<int>(view_.size()); }
  void InternalRefresh() override;
  void OpenCursor(bool infoQuery) override;

  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalPost() override;
  void InternalDelete() override;

  void InternalGotoBookmark(const uint8_t* bookmark) override;
  void InternalSetToRecord(TRecordBuffer buffer) override;
  void GetBookmarkData(TRecordBuffer buffer, uint8_t* data) override;
  void SetBookmarkData(TRecordBuffer buffer, const uint8_t* data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override;
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;

  int GetRecordCount() override { return Active() ? static_cast<int>(view_.size()) : 0; }
  int GetRecNo() override;

 private:
  struct Record {
    uint32_t id = 0;            // bookmark; also the order of adding
    std::vector<uint8_t> data;  // value flags, then the fields' native slots
    std::vector<std::string> blobs;
    std::string sortKey;        // the index fields as bytes in sort order
    // UTF-8 forms of the text fields, made when a filter first reads them.
    mutable std::vector<std::string> texts;
    mutable std::vector<uint8_t> textReady;
  };
  class BlobStream;
  // Hands the filter the fields of the record under test: data fields
  // straight from the stored record, calculated fields from the buffer they
  // were computed into.
  class Resolver : public TFilterFieldResolver {
   public:
    explicit Resolver(TMemoryDataSet& owner) : ds_(owner) {}
    const Record* record = nullptr;
    TRecordBuffer buffer = nullptr;
    TFilterField FilterFieldByName(std::string_view name) override;
    std::string_view FilterFieldData(const TFilterField& field) override;

   private:
    std::string_view Native(TField& f, const char* p, size_t size);
    std::string_view Keep(TField& f, std::string text);
    TMemoryDataSet& ds_;
    std::deque<std::string> texts_;  // a deque: growing it moves no text a filter still holds
  };

  int RecordSize() const { return dataSize_ + CalcFieldsSize() + 5; }
  int BookmarkOffset() const { return dataSize_ + CalcFieldsSize(); }
  TRecordBuffer ActiveRecBuf();
  std::vector<std::string>& BlobsOf(TRecordBuffer buffer);
  void LayOut();
  void DropRecords();

  // Storing records.
  void StoreNew(TRecordBuffer buffer, bool append);
  void CopyToRecord(TRecordBuffer buffer, Record& record);
  void CopyToBuffer(const Record& record, TRecordBuffer buffer);
  // Puts a stored record into the view at its place (or leaves it out when
  // the filter rejects it); the cursor goes to it, or to where it would be.
  void PlaceInView(Record* record, bool shown, int unsortedAt);

  // Order and filter.
  struct PreparedFilter {
    std::string text;
    std::unique_ptr<TFilterParser> parser;  // null for an empty text
    bool readsCalculated = false;           // the text reads calculated fields
  };
  using PreparedFilterPtr = std::shared_ptr<PreparedFilter>;
  bool Indexed() const { return !indexFields_.empty(); }
  // The fields of an IndexFieldNames text; raises for unknown or unsortable ones.
  std::vector<TField*> IndexFieldsOf(std::string_view names) const;
  std::string SortKeyOf(const Record& record) const;
  bool Before(const Record* a, const Record* b) const;
  void SortView(std::vector<Record*>& view) const;
  bool FilterActive() const;
  // The parse of a filter text: the one in use or the one prepared last when
  // it is of the same text, so a text is parsed once per change (one that
  // reads the clock, GETDATE or a date literal, is parsed each time).
  PreparedFilterPtr Prepared(const std::string& text);
  // Whether record passes OnFilterRecord and the filter (none: no text).
  bool Accepts(const Record& record, PreparedFilter* filter);
  // The records to show, in order; raises without touching the view.
  std::vector<Record*> BuildView(bool filtered, PreparedFilter* filter);
  // Re-reads the filter and shows its records; the current record stays
  // current when it is still shown, else the cursor goes before the first.
  void ApplyFilter(bool filtered);
  // Hooks of a filter change (TDataSet::ChangeFilter).
  void PrepareFilter(const std::string& text) override;
  void RefilterRecords() override;
  int ViewIndexOf(uint32_t id) const;
  // The view position of the first record with these key values through the
  // index: -1 when there is none, -2 when the index cannot answer.
  int SeekKey(std::string_view keyFields, const Variant& keyValues, TLocateOptions options);
  uint32_t CurrentId();

  std::vector<std::unique_ptr<Record>> records_;  // in the order without index
  std::vector<Record*> view_;                     // the records shown, in order
  std::unordered_map<TRecordBuffer, std::vector<std::string>> bufferBlobs_;
  std::vector<TFieldDef> layout_;  // the field layout the stored records have
  std::vector<int> offsets_;       // native slot of each field definition
  std::vector<int> blobIndex_;     // blob number of each field definition, -1 for others
  int blobCount_ = 0;
  int dataSize_ = 0;
  int cursor_ = -1;  // place in view_; -1 before the first, size() after the last
  uint32_t lastId_ = 0;
  bool open_ = false;

  std::string indexFieldNames_;
  std::vector<TField*> indexFields_;

  Resolver resolver_;
  PreparedFilterPtr filter_;    // the filter the view was built with
  PreparedFilterPtr prepared_;  // the filter text parsed last
};

}  // namespace quillo
