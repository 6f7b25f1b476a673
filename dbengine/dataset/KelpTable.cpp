#include "dbengine/dataset/KelpTable.h"

#include <algorithm>
#include <cstring>

#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/dataset/internal/KelpTableFilter.h"
#include "dbengine/format/KelpDBHelpers.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/OptimBlobStream.h"
#include "platform/data/DataSource.h"
#include "platform/text/SameText.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

TKelpTable::TKelpTable(TComponent* owner)
    : TKDEDataSet(owner), masterLink_(std::make_unique<TMasterDataLink>(this)) {
  masterLink_->OnMasterChange = [this] { MasterChanged(); };
  masterLink_->OnMasterDisable = [this] { MasterDisabled(); };
}

TKelpTable::~TKelpTable() {
  try {
    CloseForDestruction();
  } catch (...) {
    // a destructor must not raise
  }
}

// ---- properties ----

void TKelpTable::SetDatabaseName(const std::string& value) {
  TKDEDataSet::SetDatabaseName(value);
  if (IsLoading()) return;
  tableName_.clear();
  indexName_.clear();
}

void TKelpTable::SetTableName(const std::string& value) {
  if (value == tableName_) return;
  CheckInactive();
  tableName_ = value;
}

void TKelpTable::SetIndexName(const std::string& value) {
  if (value == indexName_) return;
  if (!Active()) {
    indexName_ = value;
    return;
  }
  CheckBrowseMode();
  std::string old = indexName_;
  indexName_ = value;
  {
    ScopeFailure restore([&] { indexName_ = old; });
    InitCurrentIndex();
  }
  canModify_ = true;
  // The first record of the new order (a master range goes there itself).
  cursor_ = -1;
  if (currentIndex_ >= 0 && masterLink_->Active() && !masterLink_->Fields().empty()) CheckMasterRange();
  else First();
}

TDataSource* TKelpTable::GetDataSource() const { return masterLink_->DataSource(); }
TDataSource* TKelpTable::MasterSource() const { return masterLink_->DataSource(); }
void TKelpTable::SetMasterSource(TDataSource* source) {
  if (source && IsLinkedTo(source)) Error("Circular datalinks are not allowed");
  masterLink_->SetDataSource(source);
}
std::string TKelpTable::MasterFields() const { return masterLink_->FieldNames(); }
void TKelpTable::SetMasterFields(const std::string& names) { masterLink_->SetFieldNames(names); }

bool TKelpTable::GetCanModify() {
  TKelpDatabase* db = Database();
  return canModify_ && !readOnly_ && db && db->FileIO() && !db->FileIO()->ReadOnly();
}

// ---- opening and closing ----

void TKelpTable::InternalOpen() {
  tableIO_ = Database() ? Database()->FindTableIO(tableName_) : nullptr;
  if (!tableIO_) Error("Table '" + tableName_ + "' not found");
  TKelpTableIO* io = tableIO_;
  ScopeFailure forget([&] {
    tableIO_ = nullptr;
    openHold_.reset();
  });
  openHold_ = std::make_unique<TKelpDBFileLock>(io->Database());
  io->OpenShowing(indexName_);  // the shown index comes with the first load
  // Loaded before for another dataset: other writers may have changed it since.
  if (io->OpenCount() > 1) {
    ScopeFailure close([&] { io->Close(); });
    io->CatchUp();
  }
  ScopeFailure undo([&] {
    FreeKeyBuffers();
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    io->Close();
  });
  recordList_.Clear();
  noFlushCount_ = 0;
  cursor_ = -1;
  SetBookmarkSize(4);
  canModify_ = true;
  InternalInitFieldDefs();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  tableFields_ = TableFields();
  InitIndexDefs();
  InitCurrentIndex();
  SetDeferredImageSize(io->RecordSize());
  CalcRecordLayout();
  AllocKeyBuffers();
}

void TKelpTable::InternalClose() {
  openHold_.reset();
  // The key buffers are renewed at the next open: a range on them would be
  // on empty keys, so closing ends it (an active master link sets it again).
  rangeActive_ = false;
  rangeFieldCount_ = 0;
  // The next open may bring other fields: a filter is parsed again then.
  if (filter_) filter_->Forget(tableIO_ && tableIO_->OpenCount() > 1);
  FreeKeyBuffers();
  // Our list goes first: a shown list still being walked is then dropped
  // with the table's, not walked to its end.
  recordList_.Clear();
  if (tableIO_) tableIO_->Close();
  tableIO_ = nullptr;
  tableFields_.clear();
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  cursor_ = -1;
  canModify_ = false;
}

void TKelpTable::InternalInitFieldDefs() {
  FieldDefs().Clear();
  if (!tableIO_) return;
  for (const TKelpFieldDef& def : tableIO_->FieldDefs()) {
    const bool sized = def.FieldType == ftString || def.FieldType == ftFixedChar || def.FieldType == ftWideString;
    FieldDefs().Add(def.Name, TFieldType(def.FieldType), sized ? def.Size : 0, false);
  }
}

void TKelpTable::InitIndexDefs() {
  indexDefs_.clear();
  const auto& fields = tableIO_->FieldDefs();
  for (const TKelpIndexDef& def : tableIO_->IndexDefs()) {
    TIndexDef out{def.Name, "", def.Options};
    for (int32_t no : def.FieldNos) {
      if (no < 0 || std::size_t(no) >= fields.size()) continue;
      if (!out.Fields.empty()) out.Fields += ",";
      out.Fields += fields[std::size_t(no)].Name;
    }
    indexDefs_.push_back(std::move(out));
  }
}

int TKelpTable::IndexOfName(const std::string& name) const {
  for (std::size_t i = 0; i < indexDefs_.size(); ++i)
    if (SameText(indexDefs_[i].Name, name)) return int(i);
  return -1;
}

void TKelpTable::InitCurrentIndex() {
  int index = indexName_.empty() ? -1 : IndexOfName(indexName_);
  if (index < 0) index = tableIO_->GetPrimaryIndex();
  currentIndex_ = index;
  recordList_ = tableIO_->IndexList(currentIndex_ + 1);
  listLoadCount_ = tableIO_->LoadCount();
}

void TKelpTable::SyncListAfterReload(int32_t recordNo) {
  if (tableIO_->LoadCount() == listLoadCount_) return;
  ReloadVisibleList();
  Reposition(recordNo);
}

void TKelpTable::DoAfterOpen() {
  openHold_.reset();  // the handlers run without the lock
  CheckMasterRange();  // a master range switches Filtered off
  ReapplyRange();
  if (Filtered()) FilterAtOpen();
  TKDEDataSet::DoAfterOpen();
}

void TKelpTable::InternalRefresh() {
  int32_t recordNo = CursorRecordNo();
  tableIO_->CatchUp();  // other writers' records, also those of other processes
  ReloadVisibleList();
  Reposition(recordNo);
}

int32_t TKelpTable::CursorRecordNo() const {
  if (cursor_ < 0 || cursor_ >= recordList_.Count()) return -1;
  return recordList_[cursor_].RecordNo;
}

void TKelpTable::Reposition(int32_t recordNo) {
  int32_t pos = recordNo >= 0 ? recordList_.PosOfRecord(recordNo) : -1;
  if (pos >= 0) cursor_ = pos;
  else cursor_ = std::min(cursor_, recordList_.Count());
}

std::vector<TField*> TKelpTable::TableFields() {
  std::vector<TField*> map(tableIO_->FieldDefs().size(), nullptr);
  for (const auto& f : Fields())
    if (f->FieldKind() == TFieldKind::fkData && f->FieldNo() > 0 && std::size_t(f->FieldNo()) <= map.size())
      map[std::size_t(f->FieldNo() - 1)] = f.get();
  return map;
}

// ---- reading ----

TGetResult TKelpTable::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  // The open's first read ends the hold (calculated fields follow).
  ScopeExit endOpenHold([&] { openHold_.reset(); });
  const int n = recordList_.Count();
  if (n == 0) return grEOF;
  cursor_ = std::clamp(cursor_, -1, n);
  TGetResult result = grOK;
  switch (mode) {
    case gmCurrent: result = cursor_ >= 0 && cursor_ < n ? grOK : grError; break;
    case gmNext: result = cursor_ < n - 1 ? (++cursor_, grOK) : grEOF; break;
    case gmPrior: result = cursor_ > 0 ? (--cursor_, grOK) : grBOF; break;
  }
  if (result == grOK) {
    ReadRecordData(buffer, cursor_);
    SetBookmarkFlag(buffer, bfCurrent);
    int32_t recordNo = recordList_[cursor_].RecordNo;
    uint8_t bookmark[4];
    std::memcpy(bookmark, &recordNo, 4);
    SetBookmarkData(buffer, bookmark);
  } else if (result == grError && doCheck) {
    DatabaseError("No records");
  }
  return result;
}

TGetResult TKelpTable::GetRecordAt(TRecordBuffer buffer, int recNo) {
  if (recNo < 1 || recNo > recordList_.Count()) return grEOF;
  cursor_ = recNo - 1;
  return GetRecord(buffer, gmCurrent, false);
}

namespace {
constexpr std::size_t kFewFields = 8;
}  // namespace

void TKelpTable::ReadRecordRun(TRecordBuffer buffer, int from, int count, const std::vector<TField*>* fields,
                               const std::function<void(int recNo)>& each) {
  if (from < 1 || from > recordList_.Count()) return;
  TFieldBuffers buffers;
  // A pass asking for a few fields leaves their texts coded until read: one
  // that tests flags first decodes the texts of the records it keeps only. A
  // pass over whole rows (an export) decodes everything at the read instead,
  // without keeping each record's image.
  const bool deferTexts = fields && fields->size() <= kFewFields;
  RecordToFieldBuffers(buffer, buffers, nullptr, deferTexts ? TBufferUse::ReadDeferred : TBufferUse::Read);
  if (fields) {
    buffers.DeferTextsOnly = deferTexts;
    // No field keeps a flag from an earlier image.
    if (buffers.DeferredFlags) std::memset(buffers.DeferredFlags, 0, std::size_t(buffers.Count()));
    for (int i = 0; i < buffers.Count(); ++i) {
      TField* f = std::size_t(i) < tableFields_.size() ? tableFields_[std::size_t(i)] : nullptr;
      if (!f || std::find(fields->begin(), fields->end(), f) == fields->end()) buffers.Items(i).Active = false;
    }
  }
  tableIO_->ReadRecords(buffers, recordList_, from - 1, count, [&](int32_t pos) {
    cursor_ = pos;
    RestartDeferredCount(buffer);
    each(pos + 1);
  });
}

void TKelpTable::ReadRecordData(TRecordBuffer buffer, int pos) {
  if (pos < 0 || pos >= recordList_.Count()) return;
  TFieldBuffers buffers;
  RecordToFieldBuffers(buffer, buffers, nullptr, TBufferUse::ReadDeferred);
  // A list about to be narrowed shows other records next: no read-ahead.
  tableIO_->ReadRecord(buffers, recordList_, pos, !NarrowsAfterOpen());
  RestartDeferredCount(buffer);
}

bool TKelpTable::NarrowsAfterOpen() const {
  if (State() != dsOpening) return false;
  return Filtered() || (masterLink_->Active() && !masterLink_->Fields().empty());
}

void TKelpTable::RecordToFieldBuffers(TRecordBuffer buffer, TFieldBuffers& buffers, const std::vector<bool>* wanted,
                                      TBufferUse use) {
  if (use == TBufferUse::Values) {
    DecodeAllDeferred(buffer);
  } else {
    // Flags are by FieldNo there, by table field index in the buffers.
    if (uint8_t* flags = DeferredFlags(buffer)) buffers.DeferredFlags = flags + 1;
    // Only a read filling every field may leave them coded: the image is the
    // one record's, so no field may stay flagged from an earlier one.
    if (use == TBufferUse::ReadDeferred && !wanted) buffers.DeferredImage = DeferredImage(buffer);
  }
  const auto& defs = tableIO_->FieldDefs();
  for (std::size_t i = 0; i < defs.size(); ++i) {
    TField* f = i < tableFields_.size() ? tableFields_[i] : nullptr;
    int offset = f ? FieldOffset(f->FieldNo()) : -1;
    if (offset < 0 || (wanted && !(i < wanted->size() && (*wanted)[i]))) {
      buffers.Add(nullptr, defs[i].FieldType, 0).Active = false;
    } else if (f->IsBlob()) {
      buffers.AddBlob(BlobSlot(buffer, f), defs[i].FieldType);
    } else {
      buffers.Add(buffer + offset, defs[i].FieldType, f->DataSize());
    }
  }
}

void TKelpTable::DecodeDeferredField(TRecordBuffer buffer, int fieldNo) {
  const auto i = std::size_t(fieldNo - 1);
  TField* f = tableIO_ && i < tableFields_.size() ? tableFields_[i] : nullptr;
  const int offset = FieldOffset(fieldNo);
  if (!f || offset < 0) return;
  tableIO_->DecodeField(int(i), DeferredImage(buffer), buffer + offset, f->DataSize());
}

void TKelpTable::DecodeDeferredFields(TRecordBuffer buffer) {
  const uint8_t* flags = DeferredFlags(buffer);
  if (!tableIO_ || !flags) return;
  std::vector<TKelpTableIO::TFieldDest>& fields = deferredFields_;
  fields.clear();
  for (std::size_t i = 0; i < tableFields_.size(); ++i) {
    TField* f = tableFields_[i];
    const int offset = f ? FieldOffset(f->FieldNo()) : -1;
    if (offset >= 0 && flags[i + 1]) fields.push_back({int(i), buffer + offset, f->DataSize()});
  }
  tableIO_->DecodeFields(DeferredImage(buffer), fields.data(), int(fields.size()));
}

// ---- navigation and bookmarks ----

void TKelpTable::InternalGotoBookmark(const uint8_t* bookmark) {
  int32_t recordNo;
  std::memcpy(&recordNo, bookmark, 4);
  // Most often the cursor is there already (a scroll puts it back where it
  // was): no lookup in the list's record map then.
  if (cursor_ >= 0 && cursor_ < recordList_.Count() && recordList_[cursor_].RecordNo == recordNo) return;
  int32_t pos = recordList_.PosOfRecord(recordNo);
  if (pos < 0) DatabaseError("Bookmark not found");
  cursor_ = pos;
}

bool TKelpTable::BookmarkValid(const TBookmark& bookmark) {
  if (!Active() || bookmark.size() != 4) return false;
  int32_t recordNo;
  std::memcpy(&recordNo, bookmark.data(), 4);
  return recordList_.PosOfRecord(recordNo) >= 0;
}

// ---- writing ----

void TKelpTable::Post() {
  TKDEDataSet::Post();
  if (State() == dsSetKey) {
    DataEvent(deCheckBrowseMode);
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
  }
}

void TKelpTable::InternalPost() {
  TKDEDataSet::InternalPost();
  if (State() == dsEdit) ModifyRecordData(ActiveBuffer());
  else AppendRecordData(ActiveBuffer());
}

void TKelpTable::InternalAddRecord(TRecordBuffer buffer, bool append) {
  if (append) InternalLast();
  AppendRecordData(buffer);
}

void TKelpTable::InternalDelete() {
  DeleteRecordData();
  if (cursor_ >= recordList_.Count()) --cursor_;
}

int32_t TKelpTable::CursorPhysicalPos() {
  if (cursor_ < 0 || cursor_ >= recordList_.Count()) DatabaseError("No records");
  int32_t phys = tableIO_->ListPosToPhysical(recordList_, cursor_);
  // Deleted through another dataset since this one read its list.
  if (phys < 0) DatabaseError("Record not found or changed by another user");
  return phys;
}

void TKelpTable::AppendRecordData(TRecordBuffer buffer) {
  TFieldBuffers values;
  RecordToFieldBuffers(buffer, values);
  {
    posting_ = &values;
    ScopeExit done([&] { posting_ = nullptr; });
    lastAppended_ = -1;
    tableIO_->AppendRecord(values, false, this);
  }
  SyncListAfterReload(lastAppended_);
}

void TKelpTable::ModifyRecordData(TRecordBuffer buffer) {
  const int32_t phys = CursorPhysicalPos();
  // Only fields changed since Edit are given; the table I/O keeps the stored
  // value of every other field, read under the file lock, so an old copy
  // held here cannot undo another dataset's change.
  std::vector<bool> changed(tableFields_.size(), false);
  for (std::size_t i = 0; i < tableFields_.size(); ++i)
    changed[i] = tableFields_[i] && FieldWasChanged(tableFields_[i]->FieldNo());
  TFieldBuffers values;
  RecordToFieldBuffers(buffer, values, &changed);
  {
    posting_ = &values;
    ScopeExit done([&] { posting_ = nullptr; });
    tableIO_->ModifyRecord(values, phys, false, this);
  }
  SyncListAfterReload(CursorRecordNo());
}

void TKelpTable::DeleteRecordData() {
  const int32_t phys = CursorPhysicalPos();
  tableIO_->DeleteRecord(phys, false);
  recordList_.Delete(cursor_);
  SyncListAfterReload(CursorRecordNo());
}

int32_t TKelpTable::FindInsertPosition(const TFieldBuffers& values) {
  if (currentIndex_ < 0) return recordList_.Count();
  int compare = -2;
  int32_t at = tableIO_->SearchIndexBound(values, recordList_, false, 0, compare, false, currentIndex_);
  if (compare == -2) return 0;
  return compare == -1 ? at : at + 1;
}

void TKelpTable::RecordAppended(int indexNo, int32_t pos, const TKelpListItem& item) {
  lastAppended_ = item.RecordNo;
  if (indexNo != currentIndex_) return;
  if (indexNo < 0) {
    recordList_.Add(item);
    return;
  }
  int32_t at = Narrowed() && posting_ ? FindInsertPosition(*posting_) : pos;
  at = std::clamp(at, 0, recordList_.Count());
  recordList_.Insert(at, item);
  cursor_ = at;
}

void TKelpTable::RecordMoved(int indexNo, int32_t fromPos, int32_t toPos) {
  if (indexNo != currentIndex_ || indexNo < 0) return;
  const int32_t count = recordList_.Count();
  const int32_t recordNo = CursorRecordNo();
  if (!Narrowed() && fromPos >= 0 && fromPos < count && recordList_[fromPos].RecordNo == recordNo) {
    int32_t to = toPos > fromPos ? toPos - 1 : toPos;
    to = std::clamp(to, 0, count - 1);
    recordList_.Move(fromPos, to);
    cursor_ = to;
    return;
  }
  // A narrowed or stale list: take the record out and put it where its new key goes.
  if (recordNo < 0) return;
  TFieldBuffers values;  // every key field, changed or not
  RecordToFieldBuffers(ActiveBuffer(), values);
  TKelpListItem item = recordList_[cursor_];
  recordList_.Delete(cursor_);
  int32_t at = std::clamp(FindInsertPosition(values), 0, recordList_.Count());
  recordList_.Insert(at, item);
  cursor_ = at;
}

void TKelpTable::EmptyTable() {
  if (!Active()) {
    Open();
    {
      ScopeFailure close([&] { Close(); });
      EmptyTable();
    }
    Close();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  tableIO_->EmptyTable();
  recordList_.Clear();
  cursor_ = -1;
  ClearBuffers();
  DataEvent(deDataSetChange);
}

}  // namespace quillo
