/*
 * Keeps a table's records in memory and serves them to the generic dataset cursor machinery.
 * records_ owns every stored record in storage order, view_ holds pointers to the records the
 * current filter accepts (sorted by the index fields when any are set), and cursor_ is a position
 * in view_. A record buffer holds one value flag per data field, then the field values at
 * offsets_, then calculated fields (flag byte plus value) from dataSize_, then a 4-byte record id
 * and a bookmark flag; blob contents sit beside each buffer in bufferBlobs_. Filters and Locate
 * read fields through Resolver and precomputed sort keys, with texts stored as GBK and compared as
 * UTF-8.
 */
#include "dbengine/MemoryDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "dbengine/MemorySortKey.h"
#include "platform/Collation.h"
#include "platform/Stream.h"
#include "platform/TextCodec.h"

namespace quillo {

// Hands the filter the fields of the record under test: data fields straight
// from the stored record, calculated fields from the buffer they were
// computed into.
class TMemoryDataSet::Resolver : public TFilterFieldResolver {
 public:
  // Holds a reference to the owning dataset, so it must not outlive it; the owner creates it in
  // its constructor and keeps it in resolver_.
  explicit Resolver(TMemoryDataSet& owner) : ds_(owner) {}

  // Accepts sets both members before each evaluation; buffer stays null when no calculated values
  // were computed, and calculated fields then read as null.
  const Record* record = nullptr;
  TRecordBuffer buffer = nullptr;

  // The field's Index() becomes FieldNo of the filter field, which FilterFieldData uses to index
  // Fields() again.
  TFilterField FilterFieldByName(std::string_view name) override {
    TField& f = ds_.FieldByName(name);
    return {f.FieldName(), f.DataType(), f.Index(), f.IsBlob()};
  }

  // An empty view means null. A calculated field's flag byte sits at dataSize_ + Offset() in the
  // buffer, with the value right after it.
  std::string_view FilterFieldData(const TFilterField& field) override {
    TField& f = ds_.Fields()[field.FieldNo];
    // A negative DataSize is clamped to 0, so such a field yields an empty view instead of a huge
    // length.
    const auto slot = static_cast<size_t>(std::max(0, f.DataSize()));
    if (f.Calculated()) {
      if (!buffer) return {};
      const uint8_t* p = buffer + ds_.dataSize_ + f.Offset();
      if (!p[0]) return {};
      return Native(f, reinterpret_cast<const char*>(p + 1), slot);
    }
    // FieldNo is 1-based; def indexes layout_, offsets_, blobIndex_ and the flag bytes at the
    // start of the data.
    const auto def = static_cast<size_t>(f.FieldNo() - 1);
    const int blob = ds_.blobIndex_[def];
    if (blob >= 0) {
      const std::string& bytes = record->blobs[static_cast<size_t>(blob)];
      // Non-memo blobs are handed over as raw bytes, viewed straight inside the stored record.
      if (f.DataType() != ftMemo && f.DataType() != ftFmtMemo) return bytes;
      return Keep(f, GbkToUtf8(bytes));
    }
    // A zero flag byte at position def marks a null value.
    if (!record->data[def]) return {};
    const char* native = reinterpret_cast<const char*>(record->data.data() + ds_.offsets_[def]);
    if (f.DataType() != ftString && f.DataType() != ftFixedChar) return {native, slot};
    // Filters run again and again over the same records: each text is
    // converted once.
    if (record->textReady.size() <= def) {
      record->textReady.resize(ds_.layout_.size());
      record->texts.resize(ds_.layout_.size());
    }
    if (!record->textReady[def]) {
      std::string_view gbk(native, slot);
      // Conversion stops at the first NUL: a 10-byte slot holding "ab" and eight zero bytes
      // converts only "ab".
      record->texts[def] = GbkToUtf8(gbk.substr(0, gbk.find('\0')));
      record->textReady[def] = 1;
    }
    return record->texts[def];
  }

 private:
  // Texts are GBK inside the record and UTF-8 for the filter.
  std::string_view Native(TField& f, const char* p, size_t size) {
    // Only string and fixed-char values are converted; other calculated values are passed as their
    // raw bytes.
    if (f.DataType() != ftString && f.DataType() != ftFixedChar) return {p, size};
    std::string_view gbk(p, size);
    return Keep(f, GbkToUtf8(gbk.substr(0, gbk.find('\0'))));
  }

  // The text stays valid until the next record: one slot per field.
  std::string_view Keep(TField& f, std::string text) {
    // A later call for the same field replaces this slot, which ends the view returned before.
    const auto i = static_cast<size_t>(f.Index());
    if (texts_.size() <= i) texts_.resize(i + 1);
    texts_[i] = std::move(text);
    return texts_[i];
  }

  TMemoryDataSet& ds_;
  std::vector<std::string> texts_;
};

// Blob fields read and write through streams; writes go to the record buffer.
class TMemoryDataSet::BlobStream : public TMemoryStream {
 public:
  // rec_ is null when there is no active record buffer; writes then stay in the stream only.
  BlobStream(TMemoryDataSet& ds, TField* field, TRecordBuffer rec, TBlobStreamMode mode)
      : ds_(ds), field_(field), rec_(rec), mode_(mode) {}
  // Every write copies the whole stream content back into the buffer's blob, so the blob always
  // equals what the stream holds.
  int64_t Write(const void* buffer, int64_t count) override {
    int64_t n = TMemoryStream::Write(buffer, count);
    Save();
    return n;
  }
  void SetSize(int64_t size) override {
    TMemoryStream::SetSize(size);
    Save();
  }

 private:
  void Save() {
    // Read-mode streams never write back.
    if (mode_ == TBlobStreamMode::bmRead || !rec_) return;
    const uint8_t* m = Memory();
    // Replaces the blob at the field's blob slot, found through blobIndex_.
    ds_.BlobsOf(rec_)[static_cast<size_t>(ds_.blobIndex_[static_cast<size_t>(field_->FieldNo() - 1)])].assign(
        m, m + Size());
    ds_.DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field_));
  }
  TMemoryDataSet& ds_;
  TField* field_;
  TRecordBuffer rec_;
  TBlobStreamMode mode_;
};

// The resolver is bound to this dataset for the dataset's whole life.
TMemoryDataSet::TMemoryDataSet(TComponent* owner)
    : TDataSet(owner), resolver_(std::make_unique<Resolver>(*this)) {}

TMemoryDataSet::~TMemoryDataSet() { CloseForDestruction(); }

// ---- creating and emptying ----

void TMemoryDataSet::CreateDataSet() {
  // Closing first lets Open lay out the fields anew over an empty record list.
  Close();
  DropRecords();
  Open();
}

void TMemoryDataSet::EmptyDataSet() {
  // When closed, no buffer or cursor refers to the records, so dropping them is enough.
  if (!Active()) {
    DropRecords();
    return;
  }
  // A pending edit or insert is cancelled before its buffer could refer to dropped records;
  // Resync(0) then refills the buffers from the empty view.
  Cancel();
  DropRecords();
  cursor_ = -1;
  Resync(0);
}

void TMemoryDataSet::DropRecords() {
  // view_ is cleared first because its pointers refer to records owned by records_.
  view_.clear();
  records_.clear();
}

// ---- opening and layout ----

void TMemoryDataSet::InternalInitFieldDefs() {
  // Existing field definitions win; otherwise they are derived from the data fields only, so
  // calculated and other non-data fields get no storage.
  if (FieldDefs().Count() > 0) return;
  for (const auto& f : Fields())
    if (f->FieldKind() == TFieldKind::fkData) FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), f->Required);
}

// Order matters: definitions, fields and binding must exist before LayOut computes offsets, and
// the index fields are checked only after that.
void TMemoryDataSet::InternalOpen() {
  InternalInitFieldDefs();
  if (FieldDefs().Count() == 0) Error("No fields defined");
  if (DefaultFields()) CreateFields();
  BindFields(true);
  LayOut();
  std::vector<TField*> index;
  GetFieldList(index, indexFieldNames_);
  for (TField* f : index)
    if (f->Calculated() || !CanSortOn(f->DataType())) Error("Cannot sort on field '" + f->FieldName() + "'");
  indexFields_ = std::move(index);
  // Records kept across a close get keys for the index now in force.
  for (auto& r : records_) r->sortKey = Indexed() ? SortKeyOf(*r) : std::string();
  // A bookmark is the 4-byte record id.
  SetBookmarkSize(4);
  cursor_ = -1;
  open_ = true;
}

// The filter may call OnFilterRecord, which needs the record buffers the
// base allocates after InternalOpen.
void TMemoryDataSet::OpenCursor(bool infoQuery) {
  // The base allocates the record buffers here, so the filter is prepared and the view built only
  // after it returns.
  TDataSet::OpenCursor(infoQuery);
  filter_ = PreparedFilter{};
  if (Filtered()) filter_ = Prepare(Filter());
  view_ = BuildView(Filtered(), filter_);
}

void TMemoryDataSet::LayOut() {
  std::vector<TFieldDef> layout(FieldDefs().begin(), FieldDefs().end());
  // Only types and sizes are compared: renaming fields keeps the records, while any other change
  // in count, type or size drops them.
  bool same = layout.size() == layout_.size();
  for (size_t i = 0; same && i < layout.size(); ++i)
    same = layout[i].DataType == layout_[i].DataType && layout[i].Size == layout_[i].Size;
  if (!same) DropRecords();  // records of another layout cannot be read
  layout_ = std::move(layout);

  offsets_.clear();
  blobIndex_.clear();
  blobCount_ = 0;
  // With three fields of data sizes 4, 11 and 8, flags take bytes 0–2, offsets become 3, 7 and 18,
  // and dataSize_ ends at 26.
  dataSize_ = static_cast<int>(layout_.size());  // one value flag per field
  for (const TFieldDef& def : layout_) {
    const int size = FieldDataSize(def.DataType, def.Size);
    if (size < 0) Error("Field '" + def.Name + "' is of an unknown type");
    offsets_.push_back(dataSize_);
    // Blob fields are numbered 0, 1, … in layout order and all others get -1; blobCount_ ends as
    // their count.
    blobIndex_.push_back(IsBlobType(def.DataType) ? blobCount_++ : -1);
    dataSize_ += size;
  }
}

void TMemoryDataSet::InternalClose() {
  // records_ is left alone, so reopening with the same layout shows the same records.
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  indexFields_.clear();
  view_.clear();
  filter_ = PreparedFilter{};
  cursor_ = -1;
  open_ = false;
}

// Rebuilds the view with the current filter state; the cursor follows the current record's id.
void TMemoryDataSet::InternalRefresh() { ApplyFilter(Filtered()); }

// ---- record buffers ----

TRecordBuffer TMemoryDataSet::AllocRecordBuffer() {
  // The trailing () zero-fills the buffer, so every flag starts as null; each buffer gets
  // blobCount_ empty blobs.
  auto* b = new uint8_t[static_cast<size_t>(RecordSize())]();
  bufferBlobs_[b].assign(static_cast<size_t>(blobCount_), std::string());
  return b;
}

void TMemoryDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  // The blob entry is erased before the memory is freed, so a later buffer at the same address
  // starts without stale blobs.
  bufferBlobs_.erase(buffer);
  delete[] buffer;
  buffer = nullptr;
}

// An unknown buffer gets a new empty entry through operator[].
std::vector<std::string>& TMemoryDataSet::BlobsOf(TRecordBuffer buffer) { return bufferBlobs_[buffer]; }

// Picks the buffer field access works on in each state; browsing an empty dataset yields null, so
// reads report no value and writes are ignored.
TRecordBuffer TMemoryDataSet::ActiveRecBuf() {
  switch (State()) {
    case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert: return ActiveBuffer();
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return TempBuffer();
    default: return nullptr;
  }
}

void TMemoryDataSet::InternalInitRecord(TRecordBuffer buffer) {
  // Clears data, calculated values and bookmark bytes together with the blobs.
  std::memset(buffer, 0, static_cast<size_t>(RecordSize()));
  BlobsOf(buffer).assign(static_cast<size_t>(blobCount_), std::string());
}

void TMemoryDataSet::ClearCalcFields(TRecordBuffer buffer) {
  // Only the calculated area after dataSize_ is cleared; stored values stay.
  std::memset(buffer + dataSize_, 0, static_cast<size_t>(CalcFieldsSize()));
}

// Copies the stored data and blobs, then writes the id into the bookmark bytes and marks the
// buffer as a current record.
void TMemoryDataSet::CopyToBuffer(const Record& record, TRecordBuffer buffer) {
  std::memcpy(buffer, record.data.data(), record.data.size());
  BlobsOf(buffer) = record.blobs;
  std::memcpy(buffer + BookmarkOffset(), &record.id, 4);
  buffer[BookmarkOffset() + 4] = bfCurrent;
}

// The id is left untouched; callers set it. Clearing the text caches and rebuilding the sort key
// keeps them in step with the new data.
void TMemoryDataSet::CopyToRecord(TRecordBuffer buffer, Record& record) {
  record.data.assign(buffer, buffer + dataSize_);
  record.blobs = BlobsOf(buffer);
  record.texts.clear();
  record.textReady.clear();
  record.sortKey = Indexed() ? SortKeyOf(record) : std::string();
}

// gmNext moves only when the cursor is before the last record: with 3 records and cursor_ 2 it
// returns grEOF and stays, while cursor_ -1 moves to 0. gmPrior returns grBOF at 0.
TGetResult TMemoryDataSet::GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) {
  const int n = static_cast<int>(view_.size());
  TGetResult result = grOK;
  if (n == 0) result = grEOF;
  else if (mode == gmCurrent) result = cursor_ >= 0 && cursor_ < n ? grOK : grError;
  else if (mode == gmNext) result = cursor_ < n - 1 ? (++cursor_, grOK) : grEOF;
  else result = cursor_ > 0 ? (--cursor_, grOK) : grBOF;
  if (result == grOK) CopyToBuffer(*view_[static_cast<size_t>(cursor_)], buffer);
  else if (result == grError && doCheck) DatabaseError("No records");
  return result;
}

TGetResult TMemoryDataSet::GetRecordAt(TRecordBuffer buffer, int recNo) {
  // recNo is 1-based and cursor_ 0-based.
  cursor_ = recNo - 1;
  return GetRecord(buffer, gmCurrent, false);
}

// ---- field data ----

bool TMemoryDataSet::GetFieldData(TField* field, void* buffer) {
  // Returns whether the field has a value; the value is copied only when a buffer is given.
  TRecordBuffer rec = ActiveRecBuf();
  if (!rec) return false;
  if (field->Calculated()) {
    const uint8_t* slot = rec + dataSize_ + field->Offset();
    if (slot[0] && buffer) std::memcpy(buffer, slot + 1, static_cast<size_t>(field->DataSize()));
    return slot[0] != 0;
  }
  const auto def = static_cast<size_t>(field->FieldNo() - 1);
  // A blob counts as having a value when its content is non-empty; nothing is copied for blobs.
  if (blobIndex_[def] >= 0) return !BlobsOf(rec)[static_cast<size_t>(blobIndex_[def])].empty();
  if (rec[def] && buffer) std::memcpy(buffer, rec + offsets_[def], static_cast<size_t>(field->DataSize()));
  return rec[def] != 0;
}

void TMemoryDataSet::SetFieldData(TField* field, const void* buffer) {
  TRecordBuffer rec = ActiveRecBuf();
  if (!rec) return;
  // A null buffer clears the value; for blob fields only clearing happens here, while content goes
  // through BlobStream.
  const auto size = static_cast<size_t>(std::max(0, field->DataSize()));
  if (field->Calculated()) {
    uint8_t* slot = rec + dataSize_ + field->Offset();
    slot[0] = buffer ? 1 : 0;
    if (buffer) std::memcpy(slot + 1, buffer, size);
  } else {
    const auto def = static_cast<size_t>(field->FieldNo() - 1);
    if (blobIndex_[def] >= 0) {
      if (!buffer) BlobsOf(rec)[static_cast<size_t>(blobIndex_[def])].clear();
    } else {
      rec[def] = buffer ? 1 : 0;
      if (buffer) std::memcpy(rec + offsets_[def], buffer, size);
      else std::memset(rec + offsets_[def], 0, size);
    }
  }
  // No change event while computing calculated fields or filtering, where values go into the calc
  // or temp buffer.
  if (State() != dsCalcFields && State() != dsFilter) DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
}

std::unique_ptr<TStream> TMemoryDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  // Only stored blob fields have a blob slot; calculated fields and a FieldNo below 1 are refused
  // before blobIndex_ is read.
  if (field->Calculated() || field->FieldNo() < 1 || blobIndex_[static_cast<size_t>(field->FieldNo() - 1)] < 0)
    Error("Field '" + field->FieldName() + "' is not a blob field");
  TRecordBuffer rec = ActiveRecBuf();
  auto stream = std::make_unique<BlobStream>(*this, field, rec, mode);
  if (rec && mode != TBlobStreamMode::bmWrite) {
    const std::string& bytes =
        BlobsOf(rec)[static_cast<size_t>(blobIndex_[static_cast<size_t>(field->FieldNo() - 1)])];
    // The qualified call skips BlobStream::Write, so loading the current content neither writes it
    // back nor signals a change.
    stream->TMemoryStream::Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream->SetPosition(0);
  }
  return stream;
}

// ---- writing ----

void TMemoryDataSet::InternalAddRecord(TRecordBuffer buffer, bool append) { StoreNew(buffer, append); }

void TMemoryDataSet::InternalPost() {
  TDataSet::InternalPost();
  // In edit state the record under the cursor is updated in place, keeping its pointer and its
  // position in records_.
  if (State() == dsEdit) {
    Record* current = view_.at(static_cast<size_t>(cursor_));
    // The new values are judged before anything changes, so a failing
    // filter handler leaves the record as it was.
    Record changed;
    changed.id = current->id;
    CopyToRecord(ActiveBuffer(), changed);
    const bool shown = !FilterActive() || Accepts(changed, filter_);
    *current = std::move(changed);
    // It leaves the view and is placed again, since its sort key or filter result may have
    // changed.
    view_.erase(view_.begin() + cursor_);
    PlaceInView(current, shown, cursor_);
  } else {
    // A buffer flagged bfEOF was appended, so the new record goes last.
    StoreNew(ActiveBuffer(), GetBookmarkFlag(ActiveBuffer()) == bfEOF);
  }
}

// A new record goes before the cursor's record, or last when appended.
void TMemoryDataSet::StoreNew(TRecordBuffer buffer, bool append) {
  // The filter is judged before an id is taken, so a failing filter leaves lastId_ unchanged.
  auto record = std::make_unique<Record>();
  CopyToRecord(buffer, *record);
  const bool shown = !FilterActive() || Accepts(*record, filter_);
  record->id = ++lastId_;
  auto stored = records_.end();
  int unsortedAt = static_cast<int>(view_.size());
  // With view [A, B, C] and cursor_ 1 the new record is stored just before B in records_ and
  // placed at view position 1 when unsorted.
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
  // Indexed views ignore unsortedAt; upper_bound with Before finds the slot, and ties on key are
  // settled by id.
  int at = unsortedAt;
  if (Indexed()) {
    auto it = std::upper_bound(view_.begin(), view_.end(), record,
                               [this](const Record* a, const Record* b) { return Before(a, b); });
    at = static_cast<int>(it - view_.begin());
  }
  if (shown) view_.insert(view_.begin() + at, record);
  // The cursor is set even when the record is hidden, so it lands on the record now at that
  // position.
  cursor_ = at;  // a record left out: the one now in its place
}

void TMemoryDataSet::InternalDelete() {
  // The record is freed by the erase from records_, so it is taken out of view_ first.
  const Record* gone = view_.at(static_cast<size_t>(cursor_));
  view_.erase(view_.begin() + cursor_);
  records_.erase(std::find_if(records_.begin(), records_.end(), [&](const auto& r) { return r.get() == gone; }));
  // The cursor moves to the new last record when the last was deleted, and to -1 once the view is
  // empty.
  if (cursor_ >= static_cast<int>(view_.size())) cursor_ = static_cast<int>(view_.size()) - 1;
}

// ---- positions and bookmarks ----

int TMemoryDataSet::ViewIndexOf(uint32_t id) const {
  for (size_t i = 0; i < view_.size(); ++i)
    if (view_[i]->id == id) return static_cast<int>(i);
  return -1;
}

// Before any record is fetched, a non-empty view reports record 1.
int TMemoryDataSet::GetRecNo() {
  UpdateCursorPos();
  if (cursor_ < 0 && !view_.empty()) return 1;
  return cursor_ + 1;
}

void TMemoryDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  // Out-of-range values and the current position are ignored without scrolling.
  if (value < 1 || value > static_cast<int>(view_.size()) || value == RecNo()) return;
  DoBeforeScroll();
  cursor_ = value - 1;
  Resync(0);
  DoAfterScroll();
}

// Only records in the current view count, so a bookmark of a filtered-out record is not valid.
bool TMemoryDataSet::BookmarkValid(const TBookmark& bookmark) {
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
  const int i = ViewIndexOf(id);
  if (i < 0) DatabaseError("Bookmark not found");
  cursor_ = i;
}

// The buffer's bookmark bytes hold the record id, so this moves the cursor to that record.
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

// Returns 0 when there is no 4-byte bookmark; callers treat 0 as having no current record.
uint32_t TMemoryDataSet::CurrentId() {
  TBookmark mark = GetBookmark();
  uint32_t id = 0;
  if (mark.size() == 4) std::memcpy(&id, mark.data(), 4);
  return id;
}

// ---- order ----

std::string TMemoryDataSet::SortKeyOf(const Record& record) const {
  // The key is the per-field keys joined in index order; blobs pass their text, other fields their
  // native bytes, with the flag telling null.
  std::string key;
  for (const TField* f : indexFields_) {
    const auto def = static_cast<size_t>(f->FieldNo() - 1);
    const int blob = blobIndex_[def];
    if (blob >= 0) {
      const std::string& text = record.blobs[static_cast<size_t>(blob)];
      AppendSortKey(key, f->DataType(), !text.empty(), {}, text);
    } else {
      std::string_view native(reinterpret_cast<const char*>(record.data.data() + offsets_[def]),
                              static_cast<size_t>(f->DataSize()));
      AppendSortKey(key, f->DataType(), record.data[def] != 0, native, {});
    }
  }
  return key;
}

bool TMemoryDataSet::Before(const Record* a, const Record* b) const {
  const int c = a->sortKey.compare(b->sortKey);
  // Ties are broken by id, which makes the order total, so equal keys keep the order of their ids.
  return c < 0 || (c == 0 && a->id < b->id);
}

void TMemoryDataSet::SortView(std::vector<Record*>& view) const {
  if (Indexed()) {
    std::sort(view.begin(), view.end(), [this](const Record* a, const Record* b) { return Before(a, b); });
    return;
  }
  // Unindexed views take the order of records_, looked up through a map from record to its
  // position.
  std::unordered_map<const Record*, size_t> place;
  place.reserve(records_.size());
  for (size_t i = 0; i < records_.size(); ++i) place[records_[i].get()] = i;
  std::sort(view.begin(), view.end(), [&](const Record* a, const Record* b) { return place[a] < place[b]; });
}

void TMemoryDataSet::SetIndexFieldNames(std::string names) {
  // When closed the names are only stored; InternalOpen checks them.
  if (!Active()) {
    indexFieldNames_ = std::move(names);
    return;
  }
  CheckBrowseMode();
  std::vector<TField*> index;
  GetFieldList(index, names);
  for (TField* f : index)
    if (f->Calculated() || !CanSortOn(f->DataType())) Error("Cannot sort on field '" + f->FieldName() + "'");
  std::vector<std::string> keys;
  keys.reserve(records_.size());
  // The new index fields are swapped in to compute all keys first; if any key fails they are
  // swapped back and every record keeps its old key.
  std::swap(indexFields_, index);
  try {
    for (const auto& r : records_) keys.push_back(Indexed() ? SortKeyOf(*r) : std::string());
  } catch (...) {
    std::swap(indexFields_, index);
    throw;
  }
  for (size_t i = 0; i < records_.size(); ++i) records_[i]->sortKey = std::move(keys[i]);
  indexFieldNames_ = std::move(names);
  const uint32_t current = CurrentId();
  SortView(view_);
  // The cursor follows the current record, or goes to -1 when there was none.
  cursor_ = current ? ViewIndexOf(current) : -1;
  Resync(0);
}

// ---- searching ----

int TMemoryDataSet::SeekKey(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) {
  // Returns -2 when Locate must fall back to the base scan, -1 when nothing matches, else the view
  // position. The key fields must match the leading index fields in the same order.
  if (options != 0 || !Indexed()) return -2;
  std::vector<TField*> keys;
  GetFieldList(keys, keyFields);
  if (keys.empty() || keys.size() > indexFields_.size()) return -2;
  std::vector<Variant> values;
  if (keyValues.IsArray()) values = keyValues.Items();
  else values.push_back(keyValues);
  // Missing values are padded with null, so one value for two key fields searches for the second
  // field being null.
  values.resize(keys.size(), Variant::Null());
  // The key bytes every record with equal values starts its sort key with.
  std::string prefix;
  try {
    for (size_t i = 0; i < keys.size(); ++i) {
      TField* f = keys[i];
      if (f != indexFields_[i]) return -2;
      const Variant& v = values[i];
      // Each part is built to match the start of SortKeyOf's output: a null marker, or a marker,
      // collation key and terminator for strings.
      if (v.IsClear()) {
        prefix.push_back('\0');
      } else if (f->DataType() == ftString) {
        prefix.push_back('\1');
        prefix += CollationSortKey(v.ToString(), false);
        prefix.push_back('\0');
      } else if (f->DataType() == ftSmallint || f->DataType() == ftInteger || f->DataType() == ftWord ||
                 f->DataType() == ftAutoInc || f->DataType() == ftLargeint) {
        const double d = v.ToDouble();
        // Only whole numbers below 2^53 in size are sought: 42.0 becomes the int64 42 while 2.5
        // falls back to the scan.
        if (!(std::fabs(d) < 9007199254740992.0) || d != std::trunc(d)) return -2;
        const auto n = static_cast<int64_t>(d);
        AppendSortKey(prefix, ftLargeint, true, {reinterpret_cast<const char*>(&n), sizeof n}, {});
      } else {
        return -2;
      }
    }
  } catch (const std::exception&) {
    return -2;  // a key the scan would judge (and refuse) itself
  }
  // The view is sorted by key, so every record starting with the prefix follows the first key not
  // less than it.
  auto it = std::lower_bound(view_.begin(), view_.end(), prefix,
                             [](const Record* r, const std::string& key) { return r->sortKey < key; });
  // Equal sort keys may still hold different texts: each candidate is checked.
  for (; it != view_.end() && (*it)->sortKey.compare(0, prefix.size(), prefix) == 0; ++it) {
    const Record& r = **it;
    bool match = true;
    for (size_t i = 0; i < keys.size() && match; ++i) {
      const auto def = static_cast<size_t>(keys[i]->FieldNo() - 1);
      const uint8_t* slot = r.data.data() + offsets_[def];
      if (values[i].IsClear()) {
        match = r.data[def] == 0;
      } else if (!r.data[def]) {
        match = false;
      } else if (keys[i]->DataType() == ftString) {
        std::string_view gbk(reinterpret_cast<const char*>(slot), static_cast<size_t>(keys[i]->DataSize()));
        // Strings are compared again after decoding, since their collation keys can be equal while
        // the texts differ.
        match = GbkToUtf8(gbk.substr(0, gbk.find('\0'))) == values[i].ToString();
      }  // integers: equal sort keys are equal values
    }
    if (match) return static_cast<int>(it - view_.begin());
  }
  return -1;
}

bool TMemoryDataSet::Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  const int at = SeekKey(keyFields, keyValues, options);
  // -2 hands the search to the base implementation with the same arguments.
  if (at == -2) return TDataSet::Locate(keyFields, keyValues, options);
  DoBeforeScroll();
  if (at < 0) return false;
  cursor_ = at;
  // The found record is fetched exactly and centred in the buffers.
  Resync(rmExact | rmCenter);
  DoAfterScroll();
  return true;
}

// ---- filter ----

bool TMemoryDataSet::FilterActive() const { return Filtered() && (!Filter().empty() || OnFilterRecord); }

TMemoryDataSet::PreparedFilter TMemoryDataSet::Prepare(const std::string& text) {
  PreparedFilter prepared;
  // An empty text gives no parser; a text that does not parse throws from Parse.
  if (text.empty()) return prepared;
  prepared.parser = std::make_unique<TFilterParser>(*resolver_);
  prepared.parser->Parse(text);
  // readsCalculated tells Accepts to compute calculated fields before evaluating.
  for (int n : prepared.parser->UsedFieldNumbers())
    if (Fields()[n].Calculated()) prepared.readsCalculated = true;
  return prepared;
}

bool TMemoryDataSet::Accepts(const Record& record, const PreparedFilter& filter) {
  // TempBuffer may be null before the buffers are allocated; the handler is then skipped and
  // calculated fields read as null.
  TRecordBuffer buffer = TempBuffer();
  const bool needBuffer = (OnFilterRecord || filter.readsCalculated) && buffer;
  if (needBuffer) {
    CopyToBuffer(record, buffer);
    GetCalcFields(buffer);
  }
  bool accept = true;
  if (OnFilterRecord && buffer) {
    // The dsFilter state makes field access inside the handler read TempBuffer through
    // ActiveRecBuf; the state is restored whether the handler returns or throws.
    TDataSetState saved = SetTempState(dsFilter);
    try {
      OnFilterRecord(*this, accept);
    } catch (...) {
      RestoreState(saved);
      throw;
    }
    RestoreState(saved);
  }
  // The filter text is evaluated only when the handler accepted the record.
  if (accept && filter.parser) {
    resolver_->record = &record;
    resolver_->buffer = needBuffer ? buffer : nullptr;
    accept = filter.parser->Evaluate(FilterOptions());
  }
  return accept;
}

std::vector<TMemoryDataSet::Record*> TMemoryDataSet::BuildView(bool filtered, const PreparedFilter& filter) {
  std::vector<Record*> view;
  view.reserve(records_.size());
  // Records are tested only when filtering and there is a parser or handler to test them with.
  const bool test = filtered && (filter.parser || OnFilterRecord);
  for (const auto& r : records_)
    if (!test || Accepts(*r, filter)) view.push_back(r.get());
  if (Indexed()) SortView(view);  // else already in the order of records_
  return view;
}

void TMemoryDataSet::ApplyFilter(bool filtered) {
  const uint32_t current = CurrentId();
  // The new filter and view are built before anything is assigned, so a throw leaves view_ and
  // filter_ as they were.
  PreparedFilter prepared;
  if (filtered) prepared = Prepare(Filter());
  view_ = BuildView(filtered, prepared);
  filter_ = std::move(prepared);
  // The cursor follows the current record, or goes to -1 when the new filter hides it.
  cursor_ = current ? ViewIndexOf(current) : -1;
}

void TMemoryDataSet::SetFilterText(std::string text) { ChangeFilter(std::move(text), FilterOptions()); }

void TMemoryDataSet::SetFilterOptions(TFilterOptions options) { ChangeFilter(Filter(), options); }

// A text that does not parse changes nothing; a text or options that fail
// while filtering leave the old text and the records shown before.
void TMemoryDataSet::ChangeFilter(std::string text, TFilterOptions options) {
  std::string oldText = Filter();
  if (Active()) {
    CheckBrowseMode();
    // The prepared filter is discarded; the call only checks that the text parses before anything
    // changes.
    if (!text.empty()) Prepare(text);
  }
  const bool changed = text != oldText || options != FilterOptions();
  TDataSet::SetFilterText(std::move(text));
  TDataSet::SetFilterOptions(options);
  if (!changed || !Active() || !Filtered()) return;
  try {
    ApplyFilter(true);
  } catch (...) {
    // Only the text is put back; the exception then reaches the caller.
    TDataSet::SetFilterText(std::move(oldText));
    throw;
  }
  First();
}

void TMemoryDataSet::SetFiltered(bool value) {
  if (!Active()) {
    TDataSet::SetFiltered(value);
    return;
  }
  CheckBrowseMode();
  // The view is rebuilt before the flag changes, so a failing filter leaves the flag as it was.
  ApplyFilter(value);
  TDataSet::SetFiltered(value);
  First();
}

bool TMemoryDataSet::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  // The filter text is used whether or not filtering is on, and only records in the current view
  // are searched.
  PreparedFilter test = Prepare(Filter());
  UpdateCursorPos();
  const int n = static_cast<int>(view_.size());
  // restart starts at either end; otherwise the search begins next to the cursor, and an empty
  // dataset starts at n so nothing is tried.
  int i = restart ? (goForward ? 0 : n - 1) : (IsEmpty() ? n : cursor_ + (goForward ? 1 : -1));
  const int step = goForward ? 1 : -1;
  for (; i >= 0 && i < n; i += step) {
    if (Accepts(*view_[static_cast<size_t>(i)], test)) {
      cursor_ = i;
      Resync(rmExact | rmCenter);
      DoAfterScroll();
      return true;
    }
  }
  UpdateCursorPos();
  return false;
}

}  // namespace quillo
