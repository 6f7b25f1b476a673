/*
 * Keeps records in memory as Record objects owned by records_ in their unindexed order, while
 * view_ holds pointers to the shown ones in display order and cursor_ is a place in view_. A
 * record buffer holds one value-flag byte per field definition, then each field's native slot at
 * offsets_, then the calculated fields, then a 4-byte record id as bookmark and a 1-byte bookmark
 * flag. Blob bytes live outside the buffer, in bufferBlobs_ keyed by buffer address. A post copies
 * the buffer into a Record, tests it against the filter, and places it in view_ by its sort key.
 * Bookmarks are record ids, looked up in view_.
 */
#include "dbengine/dataset/MemoryDataSet.h"

#include <algorithm>
#include <cstring>

#include "platform/data/DataSetBlobStream.h"
#include "platform/files/Stream.h"

namespace quillo {

// Blob fields read and write through streams; writes go to the record buffer.
class TMemoryDataSet::BlobStream : public TDataSetBlobStream {
 public:
  // rec may be null when there is no active record; StoreInRecord then reports that nothing was
  // stored.
  BlobStream(TMemoryDataSet& ds, TField* field, TRecordBuffer rec, TBlobStreamMode mode)
      : TDataSetBlobStream(&ds, field, mode), ds_(ds), rec_(rec) {}

 private:
  bool StoreInRecord() override {
    if (!rec_) return false;
    const uint8_t* m = Memory();
    // Field number minus one gives the field definition, blobIndex_ gives its blob number; the
    // buffer's blob is replaced whole, and reaches the stored record only when CopyToRecord runs
    // at post.
    ds_.BlobsOf(rec_)[static_cast<size_t>(ds_.blobIndex_[static_cast<size_t>(Field()->FieldNo() - 1)])].assign(
        m, m + Size());
    return true;
  }
  TMemoryDataSet& ds_;
  TRecordBuffer rec_;
};

TMemoryDataSet::TMemoryDataSet(TComponent* owner) : TDataSet(owner), resolver_(*this) {}

TMemoryDataSet::~TMemoryDataSet() {
  try {
    CloseForDestruction();
  } catch (...) {
    // a destructor must not raise (an AfterClose handler may)
  }
}

// ---- creating and emptying ----

void TMemoryDataSet::CreateDataSet() {
  // Closing first means Open lays the fields out again; the records are dropped in between
  // whatever the layout is.
  Close();
  DropRecords();
  Open();
}

void TMemoryDataSet::EmptyDataSet() {
  if (!Active()) {
    DropRecords();
    return;
  }
  // A pending edit or insert is cancelled before the records go, and Resync(0) then refills the
  // buffers from the now empty view.
  Cancel();
  DropRecords();
  cursor_ = -1;
  Resync(0);
}

void TMemoryDataSet::DropRecords() {
  // view_ holds raw pointers into records_, so the two are emptied together.
  view_.clear();
  records_.clear();
}

// ---- opening and layout ----

void TMemoryDataSet::InternalInitFieldDefs() {
  // Definitions already present win; only an empty FieldDefs is filled from the persistent data
  // fields.
  if (FieldDefs().Count() > 0) return;
  for (const auto& f : Fields())
    if (f->FieldKind() == TFieldKind::fkData) FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), f->Required);
}

void TMemoryDataSet::InternalOpen() {
  InternalInitFieldDefs();
  if (FieldDefs().Count() == 0) Error("No fields defined");
  if (DefaultFields()) CreateFields();
  BindFields(true);
  LayOut();
  indexFields_ = IndexFieldsOf(indexFieldNames_);
  // The index fields may differ from the last open, so every stored record's sort key is rebuilt.
  for (auto& r : records_) r->sortKey = Indexed() ? SortKeyOf(*r) : std::string();
  // Four bytes: the record id.
  SetBookmarkSize(4);
  cursor_ = -1;
  open_ = true;
}

// The filter may call OnFilterRecord, which needs the record buffers the
// base allocates after InternalOpen.
void TMemoryDataSet::OpenCursor(bool infoQuery) {
  TDataSet::OpenCursor(infoQuery);
  filter_ = Filtered() ? Prepared(Filter()) : nullptr;
  view_ = BuildView(Filtered(), filter_.get());
}

void TMemoryDataSet::LayOut() {
  std::vector<TFieldDef> layout(FieldDefs().begin(), FieldDefs().end());
  // Layouts match on type and size alone, so renaming a field keeps the records.
  bool same = layout.size() == layout_.size();
  for (size_t i = 0; same && i < layout.size(); ++i)
    same = layout[i].DataType == layout_[i].DataType && layout[i].Size == layout_[i].Size;
  if (!same) DropRecords();  // records of another layout cannot be read
  layout_ = std::move(layout);

  offsets_.clear();
  blobIndex_.clear();
  blobCount_ = 0;
  // The first bytes are the value flags, one per field. Say two fields have slots of 4 and 8
  // bytes: offsets are 2 and 10, and dataSize_ ends at 18.
  dataSize_ = static_cast<int>(layout_.size());  // one value flag per field
  for (const TFieldDef& def : layout_) {
    const int size = FieldDataSize(def.DataType, def.Size);
    if (size < 0) Error("Field '" + def.Name + "' is of an unknown type");
    offsets_.push_back(dataSize_);
    // Blob fields are numbered 0, 1, ... in definition order; other fields get -1.
    blobIndex_.push_back(IsBlobType(def.DataType) ? blobCount_++ : -1);
    dataSize_ += size;
  }
}

void TMemoryDataSet::InternalClose() {
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  indexFields_.clear();
  view_.clear();
  // The next open may bring other fields: filters are parsed again then.
  filter_.reset();
  // The last parsed text is dropped as well, since it was resolved against these fields.
  prepared_.reset();
  cursor_ = -1;
  open_ = false;
}

// Re-reads the filter and rebuilds the view.
void TMemoryDataSet::InternalRefresh() { ApplyFilter(Filtered()); }

// ---- record buffers ----

TRecordBuffer TMemoryDataSet::AllocRecordBuffer() {
  // The trailing () zeroes the buffer, so every value flag starts clear.
  auto* b = new uint8_t[static_cast<size_t>(RecordSize())]();
  bufferBlobs_[b].assign(static_cast<size_t>(blobCount_), std::string());
  return b;
}

void TMemoryDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  // The map entry goes before the memory is freed, so a later buffer allocated at the same address
  // starts with no stale blobs.
  bufferBlobs_.erase(buffer);
  delete[] buffer;
  buffer = nullptr;
}

std::vector<std::string>& TMemoryDataSet::BlobsOf(TRecordBuffer buffer) { return bufferBlobs_[buffer]; }

TRecordBuffer TMemoryDataSet::ActiveRecBuf() {
  switch (State()) {
    // An empty browse has no record to read, so field reads report no value.
    case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert: return ActiveBuffer();
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return TempBuffer();
    default: return nullptr;
  }
}

void TMemoryDataSet::InternalInitRecord(TRecordBuffer buffer) {
  std::memset(buffer, 0, static_cast<size_t>(RecordSize()));
  BlobsOf(buffer).assign(static_cast<size_t>(blobCount_), std::string());
}

void TMemoryDataSet::ClearCalcFields(TRecordBuffer buffer) {
  // The calculated area starts right after the stored data.
  std::memset(buffer + dataSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

void TMemoryDataSet::CopyToBuffer(const Record& record, TRecordBuffer buffer) {
  // Only dataSize_ bytes come from the record; the calculated area is left as it is, and the
  // bookmark gets the id with flag bfCurrent.
  std::memcpy(buffer, record.data.data(), record.data.size());
  BlobsOf(buffer) = record.blobs;
  std::memcpy(buffer + BookmarkOffset(), &record.id, 4);
  buffer[BookmarkOffset() + 4] = bfCurrent;
}

void TMemoryDataSet::CopyToRecord(TRecordBuffer buffer, Record& record) {
  record.data.assign(buffer, buffer + dataSize_);
  record.blobs = BlobsOf(buffer);
  // The cached UTF-8 texts no longer match the new values.
  record.texts.clear();
  record.textReady.clear();
  record.sortKey = Indexed() ? SortKeyOf(record) : std::string();
}

TGetResult TMemoryDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  const int n = static_cast<int>(view_.size());
  TGetResult result = grOK;
  // With three shown records and cursor_ -1, gmNext moves to 0; at 2 it returns grEOF and stays;
  // gmPrior at 0 returns grBOF.
  if (n == 0) result = grEOF;
  else if (mode == gmCurrent) result = cursor_ >= 0 && cursor_ < n ? grOK : grError;
  else if (mode == gmNext) result = cursor_ < n - 1 ? (++cursor_, grOK) : grEOF;
  else result = cursor_ > 0 ? (--cursor_, grOK) : grBOF;
  if (result == grOK) CopyToBuffer(*view_[static_cast<size_t>(cursor_)], buffer);
  else if (result == grError && doCheck) DatabaseError("No records");
  return result;
}

TGetResult TMemoryDataSet::GetRecordAt(TRecordBuffer buffer, int recNo) {
  // recNo counts from 1, cursor_ from 0.
  cursor_ = recNo - 1;
  return GetRecord(buffer, gmCurrent, false);
}

// ---- field data ----

bool TMemoryDataSet::GetFieldData(TField* field, void* buffer) {
  TRecordBuffer rec = ActiveRecBuf();
  if (!rec) return false;
  if (field->Calculated()) {
    // A calculated slot is a value-flag byte followed by the data.
    const uint8_t* slot = rec + dataSize_ + field->Offset();
    if (slot[0] && buffer) std::memcpy(buffer, slot + 1, static_cast<size_t>(field->DataSize()));
    return slot[0] != 0;
  }
  const auto def = static_cast<size_t>(field->FieldNo() - 1);
  // A blob has a value exactly when its bytes are non-empty; nothing is copied out here.
  if (blobIndex_[def] >= 0) return !BlobsOf(rec)[static_cast<size_t>(blobIndex_[def])].empty();
  if (rec[def] && buffer) std::memcpy(buffer, rec + offsets_[def], static_cast<size_t>(field->DataSize()));
  return rec[def] != 0;
}

void TMemoryDataSet::SetFieldData(TField* field, const void* buffer) {
  TRecordBuffer rec = ActiveRecBuf();
  if (!rec) return;
  // A negative DataSize is taken as zero bytes.
  const auto size = static_cast<size_t>(std::max(0, field->DataSize()));
  if (field->Calculated()) {
    uint8_t* slot = rec + dataSize_ + field->Offset();
    slot[0] = buffer ? 1 : 0;
    if (buffer) std::memcpy(slot + 1, buffer, size);
  } else {
    const auto def = static_cast<size_t>(field->FieldNo() - 1);
    if (blobIndex_[def] >= 0) {
      // Non-null data leaves a blob untouched; blob bytes are written through CreateBlobStream.
      if (!buffer) BlobsOf(rec)[static_cast<size_t>(blobIndex_[def])].clear();
    } else {
      rec[def] = buffer ? 1 : 0;
      if (buffer) std::memcpy(rec + offsets_[def], buffer, size);
      else std::memset(rec + offsets_[def], 0, size);
    }
  }
  // Calculating and filtering write into their own buffers, so no field-change event is raised
  // then.
  if (State() != dsCalcFields && State() != dsFilter) DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
}

std::unique_ptr<TStream> TMemoryDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  // Calculated and non-data fields are rejected before FieldNo is used to index blobIndex_.
  if (field->Calculated() || field->FieldNo() < 1 || blobIndex_[static_cast<size_t>(field->FieldNo() - 1)] < 0)
    Error("Field '" + field->FieldName() + "' is not a blob field");
  TRecordBuffer rec = ActiveRecBuf();
  auto stream = std::make_unique<BlobStream>(*this, field, rec, mode);
  if (rec && mode != TBlobStreamMode::bmWrite) {
    const std::string& bytes =
        BlobsOf(rec)[static_cast<size_t>(blobIndex_[static_cast<size_t>(field->FieldNo() - 1)])];
    // Reading or modifying starts from the buffer's bytes; bmWrite starts empty.
    stream->TMemoryStream::Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream->SetPosition(0);
  }
  return stream;
}

// ---- writing ----

void TMemoryDataSet::InternalAddRecord(TRecordBuffer buffer, bool append) { StoreNew(buffer, append); }

void TMemoryDataSet::InternalPost() {
  TDataSet::InternalPost();
  if (State() == dsEdit) {
    // The edited record leaves view_ and is placed again, so a changed key or filter result moves
    // it.
    Record* current = view_.at(static_cast<size_t>(cursor_));
    // The new values are judged before anything changes, so a failing
    // filter handler leaves the record as it was.
    Record changed;
    changed.id = current->id;
    CopyToRecord(ActiveBuffer(), changed);
    const bool shown = !FilterActive() || Accepts(changed, filter_.get());
    *current = std::move(changed);
    view_.erase(view_.begin() + cursor_);
    PlaceInView(current, shown, cursor_);
  } else {
    // A buffer flagged bfEOF was appended, so it goes last.
    StoreNew(ActiveBuffer(), GetBookmarkFlag(ActiveBuffer()) == bfEOF);
  }
}

// A new record goes before the cursor's record, or last when appended.
void TMemoryDataSet::StoreNew(TRecordBuffer buffer, bool append) {
  auto record = std::make_unique<Record>();
  // Ids start at 1 and only grow, even across DropRecords, so 0 never names a record and id order
  // is adding order.
  record->id = ++lastId_;
  CopyToRecord(buffer, *record);
  const bool shown = !FilterActive() || Accepts(*record, filter_.get());
  auto stored = records_.end();
  int unsortedAt = static_cast<int>(view_.size());
  // An insert goes in front of the cursor's record both in records_ and in the unindexed view.
  if (!append && cursor_ >= 0 && cursor_ < static_cast<int>(view_.size())) {
    const Record* origin = view_[static_cast<size_t>(cursor_)];
    stored = std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.get() == origin; });
    unsortedAt = cursor_;
  }
  Record* added = record.get();
  records_.insert(stored, std::move(record));
  PlaceInView(added, shown, unsortedAt);
}

void TMemoryDataSet::PlaceInView(Record* record, bool shown, int unsortedAt) {
  int at = unsortedAt;
  if (Indexed()) {
    // With an index the passed position is ignored: upper_bound finds the first view record that
    // the new one comes Before.
    auto it = std::upper_bound(view_.begin(), view_.end(), record,
                               [this](const Record* a, const Record* b) { return Before(a, b); });
    at = static_cast<int>(it - view_.begin());
  }
  if (shown) view_.insert(view_.begin() + at, record);
  cursor_ = at;  // a record left out: the one now in its place
}

void TMemoryDataSet::InternalDelete() {
  // Removed from view_ first; the pointer is then only compared to find its owner in records_.
  const Record* gone = view_.at(static_cast<size_t>(cursor_));
  view_.erase(view_.begin() + cursor_);
  records_.erase(std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.get() == gone; }));
  // With three records, deleting the third leaves cursor_ at 1; deleting the only one leaves -1.
  if (cursor_ >= static_cast<int>(view_.size())) cursor_ = static_cast<int>(view_.size()) - 1;
}

// ---- positions and bookmarks ----

int TMemoryDataSet::ViewIndexOf(uint32_t id) const {
  for (size_t i = 0; i < view_.size(); ++i)
    if (view_[i]->id == id) return static_cast<int>(i);
  return -1;
}

int TMemoryDataSet::GetRecNo() {
  UpdateCursorPos();
  // Before the first of some records still counts as record 1.
  if (cursor_ < 0 && !view_.empty()) return 1;
  return cursor_ + 1;
}

void TMemoryDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  // Out of range or unchanged numbers are ignored without an error.
  if (value < 1 || value > static_cast<int>(view_.size()) || value == RecNo()) return;
  DoBeforeScroll();
  cursor_ = value - 1;
  Resync(0, dcCursor);
  DoAfterScroll();
}

bool TMemoryDataSet::BookmarkValid(const TBookmark& bookmark) {
  // Only a 4-byte bookmark can hold a record id.
  if (!Active() || bookmark.size() != 4) return false;
  uint32_t id;
  std::memcpy(&id, bookmark.data(), 4);
  return ViewIndexOf(id) >= 0;
}

void TMemoryDataSet::InternalGotoBookmark(const uint8_t* bookmark) {
  uint32_t id;
  std::memcpy(&id, bookmark, 4);
  // Navigation asks for the record the cursor is already on, or a neighbour.
  for (int i : {cursor_, cursor_ - 1, cursor_ + 1}) {
    if (i >= 0 && i < static_cast<int>(view_.size()) && view_[static_cast<size_t>(i)]->id == id) {
      cursor_ = i;
      return;
    }
  }
  // Otherwise a full scan, raising when the record is no longer shown.
  const int i = ViewIndexOf(id);
  if (i < 0) DatabaseError("Bookmark not found");
  cursor_ = i;
}

// The bookmark area of the buffer holds the record id.
void TMemoryDataSet::InternalSetToRecord(TRecordBuffer buffer) { InternalGotoBookmark(buffer + BookmarkOffset()); }

void TMemoryDataSet::GetBookmarkData(TRecordBuffer buffer, uint8_t* data) {
  std::memcpy(data, buffer + BookmarkOffset(), 4);
}

void TMemoryDataSet::SetBookmarkData(TRecordBuffer buffer, const uint8_t* data) {
  std::memcpy(buffer + BookmarkOffset(), data, 4);
}

TBookmarkFlag TMemoryDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  return static_cast<TBookmarkFlag>(buffer[BookmarkOffset() + 4]);
}

void TMemoryDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) { buffer[BookmarkOffset() + 4] = flag; }

uint32_t TMemoryDataSet::CurrentId() {
  TBookmark mark = GetBookmark();
  uint32_t id = 0;
  // No bookmark gives 0, which no record id uses.
  if (mark.size() == 4) std::memcpy(&id, mark.data(), 4);
  return id;
}

}  // namespace quillo
