#pragma once
// TDataSet: the dataset model's base. It owns the state machine (browse,
// edit, insert and the temporary states), navigation, editing, bookmarks,
// the Before/After events, calculated fields and the data events that reach
// data sources. A concrete dataset owns the records and overrides the
// protected Internal*/buffer operations below.
//
// Record buffers are blocks the concrete dataset allocates and lays out
// itself. The base keeps one active buffer (the current record, or the new
// record while inserting), a scratch buffer that records are read into
// before they replace the active one (so a failed read leaves the current
// record as it was), and a temporary buffer for searches and filter passes.
// After every record read the base computes the calculated fields
// (OnCalcFields) into the buffer.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Component.h"
#include "platform/files/DatabaseError.h"
#include "platform/data/Fields.h"
#include "platform/data/Variant.h"

namespace quillo {

class TDataSource;
class TStream;

enum TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter,
  dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

enum TDataEvent {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
  deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
  deFocusControl
};

// The info of a deDataSetChange event (and of the deCheckBrowseMode that
// comes before a delete): what happened to the records the dataset lists, so
// a control that keeps something per record (grid rows, footer sums) can
// follow one write instead of reading every record again.
enum TDataSetChange : intptr_t {
  dcAll = 0,        // anything may have changed: the records, their number or order
  dcCursor,         // the records are as they were: only the current one moved,
                    // or an insert began or was cancelled
  dcRecordPosted,   // the current record was just written (an edit or a new record)
  dcRecordDeleted,  // the current record is deleted (deCheckBrowseMode: is about to be)
};

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag : uint8_t { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TResyncModeFlag : unsigned { rmExact = 1, rmCenter = 2 };
using TResyncMode = unsigned;
enum TDataAction { daFail, daAbort, daRetry };
enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;
enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

using TRecordBuffer = uint8_t*;
using TBookmark = std::vector<uint8_t>;

class TDataSet;
using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TDataSetErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;
using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* owner = nullptr);
  // A concrete dataset calls CloseForDestruction() in its own destructor: the
  // base can no longer reach the overridden operations here.
  ~TDataSet() override;

  // Opening and closing.
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool value);
  TDataSetState State() const { return state_; }
  // From the start of Open until its open handlers have run; controls that
  // read every record wait for the data-set change that follows.
  bool Opening() const { return opening_; }

  // Navigation.
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  int MoveBy(int distance);  // returns the distance moved
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  bool IsEmpty() const { return !recordValid_ && state_ != dsInsert; }
  int RecNo() { return GetRecNo(); }
  // Moves to the record with that 1-based number; the base does nothing.
  virtual void SetRecNo(int /*value*/) {}
  int RecordCount() { return GetRecordCount(); }

  // Editing.
  void Append() { BeginInsertAppend(true); }
  void Insert() { BeginInsertAppend(false); }
  void Edit();
  virtual void Post();
  void Cancel();
  void Delete();
  void CheckBrowseMode();  // posts a modified record, cancels an unmodified one
  void UpdateRecord();     // lets the data links write their pending changes
  void Refresh();
  void Resync(TResyncMode mode);
  bool Modified() const { return modified_; }
  void CheckActive() const;    // "Name: Cannot perform this operation on a closed dataset"
  void CheckInactive() const;  // "Name: Cannot perform this operation on an open dataset"
  bool CanModify() { return GetCanModify(); }

  // Bookmarks; an empty bookmark means "none".
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& bookmark);
  virtual bool BookmarkValid(const TBookmark& bookmark);

  // Shows the record at 1-based position recNo to visit() through the fields,
  // without touching the current record, the state or any event: for grids
  // that draw rows the dataset is not on. visit() only reads fields. Returns
  // false (without calling visit) when there is no such record.
  bool PeekRecord(int recNo, const std::function<void()>& visit);
  // PeekRecord for the records at from .. from + count - 1 in turn, each
  // shown to visit(recNo); stops after the last record and returns how many
  // were shown. When fields is given visit reads only those, and a dataset
  // may leave the other fields unread (their values are then undefined).
  int PeekRecords(int from, int count, const std::function<void(int recNo)>& visit,
                  const std::vector<TField*>* fields = nullptr);
  // PeekRecords that stops at the first record for which visit returns
  // true: its recNo, or 0 when no record does.
  int FindPeekRecord(int from, int count, const std::function<bool(int recNo)>& visit,
                     const std::vector<TField*>* fields = nullptr);
  // Makes the record at 1-based position recNo current as SetRecNo does (a
  // pending edit is posted first), but the data sources hear a scroll, not a
  // data-set change: the records listed stay as they were, so grids keep
  // their rows and sums.
  void ScrollToRecNo(int recNo);

  // While disabled no data event reaches the data sources; the last
  // EnableControls sends one data-set-change event.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // Fields.
  TFields& Fields() { return fields_; }
  int FieldCount() const { return fields_.Count(); }
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  TField* FindField(std::string_view name) const { return fields_.FindField(name); }
  // "Name: Field 'x' not found" when missing.
  TField& FieldByName(std::string_view name) const;
  // Names separated by ";" (blanks around them ignored).
  void GetFieldList(std::vector<TField*>& list, std::string_view fieldNames) const;
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }

  // Searching. The base scans the records in order: Locate makes the first
  // record whose key fields equal keyValues (one value, or an array with one
  // element per field) current, with BeforeScroll and, when found,
  // AfterScroll; Lookup returns resultFields of that record (an array for
  // several names, Null when none) and leaves the current record alone.
  // Texts compare whole or, with loPartialKey, as a prefix; loCaseInsensitive
  // ignores the case of Latin letters. Datasets with indexes override these.
  virtual bool Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options);
  virtual Variant Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields);
  bool FindFirst() { return FindRecord(true, true); }
  bool FindLast() { return FindRecord(true, false); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  virtual bool FindRecord(bool restart, bool goForward);

  // Filtering: the base stores the properties; datasets that filter override.
  const std::string& Filter() const { return filterText_; }
  void SetFilter(std::string text) { SetFilterText(std::move(text)); }
  virtual void SetFilterText(std::string text) { filterText_ = std::move(text); }
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool value) { filtered_ = value; }
  TFilterOptions FilterOptions() const { return filterOptions_; }
  virtual void SetFilterOptions(TFilterOptions options) { filterOptions_ = options; }

  // The master source of a detail dataset (none in the base).
  TDataSource* DataSource() const { return GetDataSource(); }
  // True when source's dataset is this one or depends on it through master sources.
  bool IsLinkedTo(TDataSource* source) const;

  // Field data of the record the state selects (active, calculation, filter,
  // key buffer). GetFieldData with nullptr tells whether there is a value.
  virtual bool GetFieldData(TField* field, void* buffer) = 0;
  virtual void SetFieldData(TField* field, const void* buffer) = 0;
  // Between TDateTime and the native forms of Date, Time and DateTime fields.
  // A native value that is no valid date reads as 0 (1899-12-30 00:00).
  virtual void DataConvert(TField* field, const void* source, void* dest, bool toNative);
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);

  // Tells fields, data sources and their links of a change; info is a TField*
  // for field and record changes and the distance for a scroll.
  virtual void DataEvent(TDataEvent event, intptr_t info = 0);

  // Events. Raising EAbort (Abort()) from a Before event stops the operation silently.
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;
  TFilterRecordEvent OnFilterRecord;

 protected:
  // Record buffers and reading.
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& buffer) = 0;
  virtual TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) = 0;
  virtual int GetRecordSize() { return 0; }
  virtual void InternalInitRecord(TRecordBuffer buffer) = 0;
  // Reads the record at 1-based position recNo; the cursor may move (the base
  // puts it back). The base walks from the first record; datasets that can
  // position directly override it.
  virtual TGetResult GetRecordAt(TRecordBuffer buffer, int recNo);
  // Reads the records at 1-based positions from .. from + count - 1 into
  // buffer one after the other, calling each(recNo) after every read, until
  // one is missing; only fields need values when given. The cursor may move
  // (PeekRecords puts it back). The base positions with GetRecordAt and reads
  // on with GetRecord; datasets that read runs of records faster override it.
  virtual void ReadRecordRun(TRecordBuffer buffer, int from, int count, const std::vector<TField*>* fields,
                             const std::function<void(int recNo)>& each);
  virtual void ClearCalcFields(TRecordBuffer /*buffer*/) {}

  // Cursor.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() = 0;
  virtual void InternalInitFieldDefs() {}
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalRefresh() {}
  virtual void OpenCursor(bool infoQuery);
  virtual void CloseCursor();

  // Writing. The base InternalPost checks required fields.
  virtual void InternalAddRecord(TRecordBuffer buffer, bool append) = 0;
  virtual void InternalPost();
  virtual void InternalDelete() = 0;
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}
  virtual void InternalHandleException(std::exception_ptr error) { std::rethrow_exception(error); }

  // Bookmarks: BookmarkSize bytes kept in every record buffer.
  virtual void InternalGotoBookmark(const uint8_t* bookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer buffer) = 0;
  virtual void GetBookmarkData(TRecordBuffer buffer, uint8_t* data) = 0;
  virtual void SetBookmarkData(TRecordBuffer buffer, const uint8_t* data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;

  // Properties backed by the concrete dataset.
  virtual int GetRecordCount() { return -1; }
  virtual int GetRecNo() { return -1; }
  virtual bool GetCanModify() { return true; }
  virtual TDataSource* GetDataSource() const { return nullptr; }

  // Event calls.
  virtual void DoBeforeOpen() { Fire(BeforeOpen); }
  virtual void DoAfterOpen() { Fire(AfterOpen); }
  virtual void DoBeforeClose() { Fire(BeforeClose); }
  virtual void DoAfterClose() { Fire(AfterClose); }
  virtual void DoBeforeInsert() { Fire(BeforeInsert); }
  virtual void DoAfterInsert() { Fire(AfterInsert); }
  virtual void DoBeforeEdit() { Fire(BeforeEdit); }
  virtual void DoAfterEdit() { Fire(AfterEdit); }
  virtual void DoBeforePost() { Fire(BeforePost); }
  virtual void DoAfterPost() { Fire(AfterPost); }
  virtual void DoBeforeCancel() { Fire(BeforeCancel); }
  virtual void DoAfterCancel() { Fire(AfterCancel); }
  virtual void DoBeforeDelete() { Fire(BeforeDelete); }
  virtual void DoAfterDelete() { Fire(AfterDelete); }
  virtual void DoBeforeScroll() { Fire(BeforeScroll); }
  virtual void DoAfterScroll() { Fire(AfterScroll); }
  virtual void DoBeforeRefresh() { Fire(BeforeRefresh); }
  virtual void DoAfterRefresh() { Fire(AfterRefresh); }
  virtual void DoOnNewRecord() { Fire(OnNewRecord); }
  virtual void DoOnCalcFields() { Fire(OnCalcFields); }

  // Helpers for concrete datasets.
  // Closes without the close events, for the destructor of a concrete dataset.
  void CloseForDestruction() {
    SetDestroying();
    Close();
  }
  TRecordBuffer ActiveBuffer() const { return activeBuffer_; }
  TRecordBuffer CalcBuffer() const { return calcBuffer_; }
  TRecordBuffer TempBuffer() const { return tempBuffer_; }
  int BookmarkSize() const { return bookmarkSize_; }
  void SetBookmarkSize(int size) { bookmarkSize_ = size; }
  int CalcFieldsSize() const { return calcFieldsSize_; }
  bool DefaultFields() const { return defaultFields_; }
  void CreateFields();  // one default field per field definition
  void BindFields(bool binding);  // field numbers and calculated-area offsets
  void DestroyFields() { fields_.Clear(); }
  // A change of Filter or FilterOptions in a dataset that filters (its
  // SetFilterText and SetFilterOptions call this): on an open dataset a
  // pending edit is posted and a new text is prepared first, so a text that
  // does not parse changes nothing. When something changed and Filtered is
  // on, the records are filtered again and the first one becomes current; if
  // that fails, the new options stay, the old text comes back and the records
  // shown before stay shown (RefilterRecords leaves them so).
  void ChangeFilter(std::string text, TFilterOptions options);
  // Hooks of ChangeFilter: parse a text that is not empty (raising on an
  // error), and filter the records again with the current text and options.
  virtual void PrepareFilter(const std::string& /*text*/) {}
  virtual void RefilterRecords() {}

  // Temporary states (calculation, filter, key) send no events.
  TDataSetState SetTempState(TDataSetState value);
  void RestoreState(TDataSetState value);
  // A temporary state for the length of a scope, left also when an error passes.
  class TTempStateScope {
   public:
    TTempStateScope(TDataSet& dataSet, TDataSetState state) : dataSet_(dataSet), saved_(dataSet.SetTempState(state)) {}
    ~TTempStateScope() { dataSet_.RestoreState(saved_); }
    TTempStateScope(const TTempStateScope&) = delete;
    TTempStateScope& operator=(const TTempStateScope&) = delete;

   private:
    TDataSet& dataSet_;
    TDataSetState saved_;
  };
  void SetState(TDataSetState value);
  void SetModified(bool value) { modified_ = value; }
  void GetCalcFields(TRecordBuffer buffer);
  // Moves the concrete cursor back to the active record (after a read elsewhere).
  void UpdateCursorPos();
  // Forgets the active record, e.g. after the storage was emptied; a
  // data-set-change event or Resync tells the controls.
  void ClearBuffers() {
    recordValid_ = false;
    bof_ = eof_ = true;
  }
  void CheckCanModify();
  // Resync, telling the data sources what the change was (a cursor move: dcCursor).
  void Resync(TResyncMode mode, TDataSetChange change);
  [[noreturn]] void Error(std::string_view message) const { DatabaseError(message, Name()); }

 private:
  friend class TDataSource;
  void Fire(const TDataSetNotifyEvent& event) {
    if (event) event(*this);
  }
  void BeginInsertAppend(bool append);
  void CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& onError);
  // Reads a record into the scratch buffer and, when there is one, makes it the active record.
  bool FetchRecord(TGetMode mode, bool doCheck = false);
  // Runs visit with the fields showing the temporary buffer.
  void ShowTempBuffer(const std::function<void()>& visit);
  void ActivateFirst();
  void AllocateBuffers();
  void FreeBuffers();
  void NotifyDataSources(TDataEvent event, intptr_t info);
  void CheckRequiredFields();
  // Puts the concrete cursor back where the current record or a pending insert needs it.
  void RestoreCursor();
  // Reads records from the first into the temporary buffer until one matches;
  // the cursor is left on it. With a result, those fields' values of the match.
  bool ScanForKey(std::string_view keyFields, const Variant& keyValues, TLocateOptions options,
                  std::string_view resultFields, Variant* result);

  TDataSetState state_ = dsInactive;
  bool bof_ = true;
  bool eof_ = true;
  bool recordValid_ = false;  // the active buffer holds a record of the dataset
  bool modified_ = false;
  bool internalOpenComplete_ = false;
  bool opening_ = false;
  bool defaultFields_ = false;
  bool autoCalcFields_ = true;
  int disableCount_ = 0;
  TDataSetState disableState_ = dsInactive;
  int tempStateDepth_ = 0;
  int bookmarkSize_ = 0;
  int calcFieldsSize_ = 0;
  TRecordBuffer activeBuffer_ = nullptr;
  TRecordBuffer scratchBuffer_ = nullptr;
  TRecordBuffer tempBuffer_ = nullptr;
  TRecordBuffer calcBuffer_ = nullptr;
  std::string filterText_;
  bool filtered_ = false;
  TFilterOptions filterOptions_ = 0;
  TFields fields_;
  TFieldDefs fieldDefs_;
  std::vector<TDataSource*> dataSources_;
  TBookmark insertOrigin_;  // the record that was current when Insert began
};

}  // namespace quillo
