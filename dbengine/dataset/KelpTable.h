#pragma once
// TKelpTable: one table of a database as a dataset. It reads and writes
// records through the database's shared table I/O object and keeps its own
// list of the records it shows, in the order of its current index (a copy of
// the table I/O's list, narrowed by ranges and filters). Other datasets on
// the same table see its changes after their next Refresh or reopen.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbengine/dataset/KDBDataSet.h"
#include "dbengine/file/KelpDBLock.h"
#include "dbengine/table/KelpIndexList.h"
#include "dbengine/table/KelpTableIO.h"

namespace quillo {

class TFieldBuffers;
class TKelpTableFilter;
class TMasterDataLink;

// An index of the table as the dataset presents it.
struct TIndexDef {
  std::string Name;
  std::string Fields;  // field names joined by ","
  TKDIndexOptions Options = 0;
};

class TKelpTable : public TKDEDataSet, private TKelpTableEvents {
 public:
  using TOnProgressEvent = std::function<void(TKelpTable&, int percent)>;

  explicit TKelpTable(TComponent* owner = nullptr);
  ~TKelpTable() override;

  void SetDatabaseName(const std::string& value) override;
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& value);
  const std::string& IndexName() const { return indexName_; }
  // Switches the order the records are shown in; empty: physical order.
  void SetIndexName(const std::string& value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  const std::vector<TIndexDef>& IndexDefs() const { return indexDefs_; }
  TMasterDataLink& MasterLink() const { return *masterLink_; }
  // The master of a detail table and the master fields its range follows.
  TDataSource* MasterSource() const;
  void SetMasterSource(TDataSource* source);
  std::string MasterFields() const;
  void SetMasterFields(const std::string& names);
  // Filter, FilterOptions and Filtered; a change that fails leaves the
  // records shown before (KelpTableFilter.cpp).
  void SetFilterText(std::string text) override;
  void SetFilterOptions(TFilterOptions options) override;
  void SetFiltered(bool value) override;
  TOnProgressEvent OnFilterProgress;
  // FindFirst/FindNext/FindPrior/FindLast: the record test whether Filtered is on or not.
  bool FindRecord(bool restart, bool goForward) override;

  // Ranges on the current index (KelpTableRanges.cpp). A master range shows
  // exactly the records whose leading index fields equal the master fields.
  // ApplyRange narrows the records afresh to the range keys in force (all of
  // the index when none were set) and goes to the first record; on a table in
  // physical order it raises "No index currently active". CancelRange shows
  // the whole index again.
  void ApplyRange();
  void CancelRange();
  int RangeFieldCount() const { return rangeFieldCount_; }

  // Searches (KelpTableSearch.cpp): a binary search on an index whose fields
  // are exactly the key fields, else a scan of the shown records.
  bool Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) override;
  Variant Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields) override;
  // The first index whose fields are exactly these, in this order (and whose
  // case option matches when a key is text); -1 when there is none.
  int FindIndexForFields(const std::vector<TField*>& keys, bool caseInsensitive) const;

  // Deletes every record of the table (and flushes the file).
  void EmptyTable();
  // Brackets bulk writes; table writes are never flushed one by one anyway.
  void BeginUpdate() { ++noFlushCount_; }
  void EndUpdate() {
    if (noFlushCount_ > 0) --noFlushCount_;
  }

  bool BookmarkValid(const TBookmark& bookmark) override;
  void Post() override;

  // State for ranges, filters and searches.
  TKelpTableIO* TableIO() const { return tableIO_; }
  int CurrentIndex() const { return currentIndex_; }
  TKelpIndexList& RecordList() { return recordList_; }
  int Cursor() const { return cursor_; }
  bool RangeActive() const { return rangeActive_; }
  // Where a record with the posted values goes in the dataset's own list
  // under the current index: after any equal keys.
  int32_t FindInsertPosition(const TFieldBuffers& values);

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  bool IsCursorOpen() override { return tableIO_ != nullptr; }
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
  TGetResult GetRecordAt(TRecordBuffer buffer, int recNo) override;
  // Runs of listed records through the table I/O's batch read: one file
  // lock and one read per chunk of neighbours, only the fields asked for decoded.
  void ReadRecordRun(TRecordBuffer buffer, int from, int count, const std::vector<TField*>* fields,
                     const std::function<void(int recNo)>& each) override;
  int GetRecordCount() override { return tableIO_ ? int(recordList_.Count()) : 0; }
  bool GetCanModify() override;
  TDataSource* GetDataSource() const override;
  void InternalRefresh() override;
  void InternalAddRecord(TRecordBuffer buffer, bool append) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalGotoBookmark(const uint8_t* bookmark) override;
  void DoAfterOpen() override;
  void ReadRecordData(TRecordBuffer buffer, int pos) override;
  // Narrows the record list to the records RecordFilter and OnFilterRecord
  // accept; with neither assigned every record stays.
  void ActivateFilters() override;
  // Back to the whole list of the current index (and range).
  void DeactivateFilters() override;
  // Hooks of a filter change (TDataSet::ChangeFilter).
  void PrepareFilter(const std::string& text) override;
  void RefilterRecords() override;

  // The current index (by IndexName, else the primary index, else physical
  // order) and its list, copied afresh from the table I/O.
  virtual void InitCurrentIndex();
  void InitIndexDefs();

  bool rangeActive_ = false;
  int rangeFieldCount_ = 0;

 private:
  // The file's lock from the table I/O's open (catching up with other
  // writers) to the end of the open's first read, held once for both
  // instead of taken for each; let go before any event handler can run.
  std::unique_ptr<TKelpDBFileLock> openHold_;
  friend class TKelpTableFilter;
  // Copies the list afresh and narrows it by range and filter; when the
  // filter pass fails the list shown before stays.
  void ReloadVisibleList();
  // The filter pass after opening; when it fails no record is shown.
  void FilterAtOpen();
  bool openingPass_ = false;  // ActivateFilters runs FilterAtOpen's pass
  TKelpTableFilter& FilterState();

  // Table I/O callbacks while this dataset writes.
  void RecordAppended(int indexNo, int32_t pos, const TKelpListItem& item) override;
  void RecordMoved(int indexNo, int32_t fromPos, int32_t toPos) override;

  // What field buffers over a record buffer are for: its values (a write, a
  // key; fields a read left coded are decoded first), a read that fills it
  // (each filled field's deferred flag is cleared), or a read that may leave
  // the fields coded for their first reader.
  enum class TBufferUse { Values, Read, ReadDeferred };
  // One item per table field from a record buffer; table fields without a
  // dataset field, and those `wanted` (by table field number) leaves out,
  // are inactive.
  void RecordToFieldBuffers(TRecordBuffer buffer, TFieldBuffers& buffers,
                            const std::vector<bool>* wanted = nullptr, TBufferUse use = TBufferUse::Values);
  void DecodeDeferredField(TRecordBuffer buffer, int fieldNo) override;
  void DecodeDeferredFields(TRecordBuffer buffer) override;
  void AppendRecordData(TRecordBuffer buffer);
  void ModifyRecordData(TRecordBuffer buffer);
  void DeleteRecordData();
  // The cursor's record in physical order; raises when the record was
  // deleted elsewhere.
  int32_t CursorPhysicalPos();
  bool Narrowed() const { return Filtered() || rangeActive_; }
  // While opening: the list is narrowed after the first read (a filter, a
  // master range), so that read is all that is kept of it.
  bool NarrowsAfterOpen() const;
  int IndexOfName(const std::string& name) const;
  // Dataset field of each table field (nullptr: none).
  std::vector<TField*> TableFields();
  // After a refresh or index switch: back to the record with that number, if still listed.
  void Reposition(int32_t recordNo);
  int32_t CursorRecordNo() const;
  // Ranges.
  void MasterChanged();
  void MasterDisabled();
  void CheckMasterRange();
  void ApplyMasterRange();
  // The dataset field of the current index's i-th field.
  TField* DetailField(int i) const;
  // Writes the master field values into a key buffer through the detail fields.
  void FillRangeKeys(TRecordBuffer buffer);
  // First and last positions in list whose leading key fields equal the
  // keys; start > end when none do.
  void RangeBounds(const TKelpIndexList& list, int32_t& start, int32_t& end);
  void NarrowToRange(const TKelpIndexList& list);
  // Narrows a freshly copied record list again to the range in force, with
  // the keys it was set with; nothing without a range.
  void ReapplyRange();

  // Searches.
  // Position in the record list of the first shown record matching the keys
  // (-1: none); the key values are left in the temporary buffer.
  int32_t LocateRecord(std::string_view keyFields, const Variant& keyValues, TLocateOptions options);
  int32_t SearchByIndex(int indexNo, const TFieldBuffers& keys, bool partial);
  int32_t ScanForKey(const std::vector<TField*>& keys, TRecordBuffer keyBuffer, TLocateOptions options);

  // After a write in which the table I/O loaded its lists afresh (another
  // writer had changed the table): copy the list again, on that record.
  void SyncListAfterReload(int32_t recordNo);

  std::string tableName_;
  std::string indexName_;
  bool readOnly_ = false;
  TKelpTableIO* tableIO_ = nullptr;
  int currentIndex_ = -1;
  TKelpIndexList recordList_;
  int noFlushCount_ = 0;
  std::vector<TIndexDef> indexDefs_;
  std::unique_ptr<TMasterDataLink> masterLink_;
  std::vector<TField*> tableFields_;
  std::vector<TKelpTableIO::TFieldDest> deferredFields_;  // DecodeDeferredFields' list
  const TFieldBuffers* posting_ = nullptr;  // the values being written
  int listLoadCount_ = 0;     // the table I/O's load count when the list was copied
  int32_t lastAppended_ = -1;  // record number of the last appended record
  std::unique_ptr<TKelpTableFilter> filter_;
};

}  // namespace quillo
