/*
 * Each record buffer holds the column data at per-column offsets, then the calculated-field area,
 * then a 4-byte row id that serves as the bookmark, and one bookmark-flag byte. Blob contents are
 * kept beside the buffers, in a map keyed by buffer pointer. Stored rows keep a copy of the data
 * bytes, their blobs and their id. cursor_ indexes the rows, with -1 meaning before the first row
 * and the row count meaning after the last. The offsets and sizes exist only once InternalOpen has
 * run, so buffers depend on the dataset being open.
 */
#pragma once
// A small array-backed dataset used only by tests: rows live in memory in the
// native field forms, bookmarks are row ids, blobs are byte strings. It
// follows the record-buffer contract of TDataSet the way a real dataset does.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/DataSetBlobStream.h"
#include "platform/files/Stream.h"

namespace quillo::testing {

// size is passed to FieldDefs and FieldDataSize, so it matters only for types that carry a size,
// such as strings.
struct ArrayColumn {
  std::string name;
  TFieldType type;
  int size = 0;
};

class TArrayDataSet : public TDataSet {
 public:
  explicit TArrayDataSet(std::vector<ArrayColumn> columns) : columns_(std::move(columns)) {}
  ~TArrayDataSet() override { CloseForDestruction(); }

  // GetCanModify reports the negation of this flag.
  bool ReadOnlyData = false;
  // Makes the next InternalPost fail with this database error (once).
  std::string FailNextPost;
  // Makes InternalOpen fail with this database error after the fields are made.
  std::string FailOpen;

  // Counts stored rows even while the dataset is closed, unlike GetRecordCount, which gives 0
  // then.
  int StoredRows() const { return static_cast<int>(rows_.size()); }
  int directReads = 0;  // records read by position

  // Before the first row of a non-empty dataset this reports 1. An empty dataset gives 0 (cursor
  // -1 plus 1).
  int GetRecNo() override {
    UpdateCursorPos();
    if (cursor_ < 0 && !rows_.empty()) return 1;
    return cursor_ + 1;
  }

  // Negative numbers, numbers above the row count and the current number return without scrolling.
  // Otherwise the cursor moves and Resync refills the buffers between the scroll events.
  void SetRecNo(int value) override {
    CheckBrowseMode();
    if (value < 0 || value > static_cast<int>(rows_.size()) || value == RecNo()) return;
    DoBeforeScroll();
    cursor_ = value - 1;
    Resync(0);
    DoAfterScroll();
  }

  // Valid only while open, for 4-byte bookmarks whose id still belongs to a stored row, so
  // bookmarks of deleted rows become invalid.
  bool BookmarkValid(const TBookmark& bookmark) override {
    if (!Active() || bookmark.size() != 4) return false;
    return IndexOfId(ReadId(bookmark.data())) >= 0;
  }

  // A calculated field's slot starts with a has-value byte followed by its data. Stored fields
  // have no null state: with no buffer they report true. Blobs raise an error because they are
  // read through CreateBlobStream.
  bool GetFieldData(TField* field, void* buffer) override {
    TRecordBuffer rec = ActiveRecBuf();
    if (!rec) return false;
    if (field->Calculated()) {
      uint8_t* slot = rec + dataSize_ + field->Offset();
      if (slot[0] && buffer) std::memcpy(buffer, slot + 1, static_cast<size_t>(field->DataSize()));
      return slot[0] != 0;
    }
    if (!buffer) return true;
    if (field->IsBlob()) DatabaseError("General error");
    std::memcpy(buffer, rec + offsets_[field->FieldNo() - 1], static_cast<size_t>(field->DataSize()));
    return true;
  }

  // A null buffer clears a calculated field's flag but leaves a stored field's bytes as they are.
  // No field-change event is raised in the calc or filter states, where values are computed rather
  // than edited.
  void SetFieldData(TField* field, const void* buffer) override {
    TRecordBuffer rec = ActiveRecBuf();
    if (!rec) return;
    if (field->Calculated()) {
      uint8_t* slot = rec + dataSize_ + field->Offset();
      slot[0] = buffer ? 1 : 0;
      if (buffer) std::memcpy(slot + 1, buffer, static_cast<size_t>(field->DataSize()));
    } else if (buffer) {
      if (field->IsBlob()) DatabaseError("General error");
      std::memcpy(rec + offsets_[field->FieldNo() - 1], buffer, static_cast<size_t>(field->DataSize()));
    }
    if (State() != dsCalcFields && State() != dsFilter) DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
  }

  // Read modes start the stream with the buffer's blob bytes, rewound to position 0. Write mode,
  // or a missing buffer, starts it empty.
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override {
    TRecordBuffer rec = ActiveRecBuf();
    auto stream = std::make_unique<BlobStream>(*this, field, rec, mode);
    if (rec && mode != TBlobStreamMode::bmWrite) {
      const std::string& bytes = blobs_[rec][static_cast<size_t>(field->FieldNo() - 1)];
      stream->TMemoryStream::Write(bytes.data(), static_cast<int64_t>(bytes.size()));
      stream->SetPosition(0);
    }
    return stream;
  }

 protected:
  // id is the bookmark value. data holds exactly the column bytes, without the calculated area or
  // the bookmark.
  struct Row {
    int32_t id;
    std::vector<uint8_t> data;
    std::vector<std::string> blobs;
  };

  class BlobStream : public TDataSetBlobStream {
   public:
    BlobStream(TArrayDataSet& ds, TField* field, TRecordBuffer rec, TBlobStreamMode mode)
        : TDataSetBlobStream(&ds, field, mode), ds_(ds), rec_(rec) {}

   private:
    // Copies the written bytes into the blob slot of the buffer the stream was made for. With no
    // buffer there is nowhere to store them, and it returns false.
    bool StoreInRecord() override {
      if (!rec_) return false;
      const uint8_t* m = Memory();
      ds_.blobs_[rec_][static_cast<size_t>(Field()->FieldNo() - 1)].assign(m, m + Size());
      return true;
    }
    TArrayDataSet& ds_;
    TRecordBuffer rec_;
  };

  // Browsing an empty dataset yields no buffer, so field reads report no data instead of reading a
  // stale buffer.
  TRecordBuffer ActiveRecBuf() {
    switch (State()) {
      case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
      case dsEdit:
      case dsInsert: return ActiveBuffer();
      case dsCalcFields: return CalcBuffer();
      case dsFilter: return TempBuffer();
      default: return nullptr;
    }
  }

  // The zeroed buffer gets one empty blob per column, so blob slots can be indexed by field number
  // minus one.
  TRecordBuffer AllocRecordBuffer() override {
    auto* b = new uint8_t[static_cast<size_t>(RecordSize())]();
    blobs_[b].assign(columns_.size(), std::string());
    return b;
  }

  // The map entry is erased before the memory is freed, so a later buffer at the same address
  // starts without stale blobs.
  void FreeRecordBuffer(TRecordBuffer& buffer) override {
    blobs_.erase(buffer);
    delete[] buffer;
    buffer = nullptr;
  }

  int GetRecordSize() override { return RecordSize(); }

  // Example with two rows after InternalFirst (cursor -1): gmNext gives row 0, then row 1, then
  // EOF with the cursor left at 1. Any other mode than current or next steps back and gives BOF at
  // row 0. A current read outside the rows is an error, raised only when doCheck is set.
  TGetResult GetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override {
    const int n = static_cast<int>(rows_.size());
    TGetResult result = grOK;
    if (n == 0) result = grEOF;
    else if (mode == gmCurrent) result = cursor_ >= 0 && cursor_ < n ? grOK : grError;
    else if (mode == gmNext) result = cursor_ < n - 1 ? (++cursor_, grOK) : grEOF;
    else result = cursor_ > 0 ? (--cursor_, grOK) : grBOF;
    // Fills the buffer with the row's bytes and blobs, then writes its id and the bfCurrent flag
    // after the calculated area.
    if (result == grOK) {
      const Row& row = rows_[static_cast<size_t>(cursor_)];
      std::memcpy(buffer, row.data.data(), row.data.size());
      blobs_[buffer] = row.blobs;
      std::memcpy(buffer + dataSize_ + CalcFieldsSize(), &row.id, 4);
      buffer[dataSize_ + CalcFieldsSize() + 4] = bfCurrent;
    } else if (result == grError && doCheck) {
      DatabaseError("No records");
    }
    return result;
  }

  // Counts the read, moves the cursor to recNo - 1 and reads it as current. doCheck is false, so
  // an out-of-range number returns grError without raising.
  TGetResult GetRecordAt(TRecordBuffer buffer, int recNo) override {
    ++directReads;
    cursor_ = recNo - 1;
    return GetRecord(buffer, gmCurrent, false);
  }

  void InternalInitRecord(TRecordBuffer buffer) override {
    std::memset(buffer, 0, static_cast<size_t>(RecordSize()));
    blobs_[buffer].assign(columns_.size(), std::string());
  }

  // Clears only the calculated area, leaving the data and the bookmark.
  void ClearCalcFields(TRecordBuffer buffer) override {
    std::memset(buffer + dataSize_, 0, static_cast<size_t>(CalcFieldsSize()));
  }

  void InternalOpen() override {
    InternalInitFieldDefs();
    if (DefaultFields()) CreateFields();
    BindFields(true);
    // Fails after the fields are created and bound, so the close that follows has fields to
    // unbind.
    if (!FailOpen.empty()) DatabaseError(FailOpen, Name());
    offsets_.clear();
    dataSize_ = 0;
    // Each offset is the running total of the earlier columns' sizes. A negative size counts as 0,
    // so such a column takes no bytes in the record.
    for (const auto& c : columns_) {
      offsets_.push_back(dataSize_);
      dataSize_ += std::max(0, FieldDataSize(c.type, c.size));
    }
    // Four bytes, the size of a row id.
    SetBookmarkSize(4);
    cursor_ = -1;
    open_ = true;
  }

  void InternalInitFieldDefs() override {
    FieldDefs().Clear();
    for (const auto& c : columns_) FieldDefs().Add(c.name, c.type, c.size);
  }

  void InternalClose() override {
    BindFields(false);
    if (DefaultFields()) DestroyFields();
    cursor_ = -1;
    open_ = false;
  }

  bool IsCursorOpen() override { return open_; }
  void InternalFirst() override { cursor_ = -1; }
  // Past the last row, so the next backward read lands on the last row.
  void InternalLast() override { cursor_ = static_cast<int>(rows_.size()); }

  // Appending moves the cursor past the end, so StoreNew puts the row last; otherwise it goes at
  // the cursor.
  void InternalAddRecord(TRecordBuffer buffer, bool append) override {
    if (append) cursor_ = static_cast<int>(rows_.size());
    StoreNew(buffer);
  }

  void InternalPost() override {
    TDataSet::InternalPost();
    // The message is taken and cleared before raising, so only one post fails.
    if (!FailNextPost.empty()) {
      std::string message = std::move(FailNextPost);
      FailNextPost.clear();
      DatabaseError(message);
    }
    // An edit overwrites the row at the cursor. An insert whose buffer is flagged bfEOF was
    // appended and goes after the last row.
    if (State() == dsEdit) {
      Row& row = rows_.at(static_cast<size_t>(cursor_));
      row.data.assign(ActiveBuffer(), ActiveBuffer() + dataSize_);
      row.blobs = blobs_[ActiveBuffer()];
    } else {
      if (GetBookmarkFlag(ActiveBuffer()) == bfEOF) cursor_ = static_cast<int>(rows_.size());
      StoreNew(ActiveBuffer());
    }
  }

  void InternalDelete() override {
    rows_.erase(rows_.begin() + cursor_);
    // Deleting the last row moves the cursor to the new last row, or to -1 when none is left.
    if (cursor_ >= static_cast<int>(rows_.size())) cursor_ = static_cast<int>(rows_.size()) - 1;
  }

  // Finds the row by id with a linear search; an id no longer stored raises "Bookmark not found".
  void InternalGotoBookmark(const uint8_t* bookmark) override {
    int i = IndexOfId(ReadId(bookmark));
    if (i < 0) DatabaseError("Bookmark not found");
    cursor_ = i;
  }

  void InternalSetToRecord(TRecordBuffer buffer) override {
    uint8_t bm[4];
    GetBookmarkData(buffer, bm);
    InternalGotoBookmark(bm);
  }

  // The bookmark sits right after the calculated area, and the flag byte follows it.
  void GetBookmarkData(TRecordBuffer buffer, uint8_t* data) override {
    std::memcpy(data, buffer + dataSize_ + CalcFieldsSize(), 4);
  }
  void SetBookmarkData(TRecordBuffer buffer, const uint8_t* data) override {
    std::memcpy(buffer + dataSize_ + CalcFieldsSize(), data, 4);
  }
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer buffer) override {
    return static_cast<TBookmarkFlag>(buffer[dataSize_ + CalcFieldsSize() + 4]);
  }
  void SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override {
    buffer[dataSize_ + CalcFieldsSize() + 4] = flag;
  }

  // Reports 0 while closed, whatever is stored.
  int GetRecordCount() override { return Active() ? static_cast<int>(rows_.size()) : 0; }
  bool GetCanModify() override { return !ReadOnlyData; }

 private:
  // Five extra bytes: 4 for the row id and 1 for the bookmark flag.
  int RecordSize() const { return dataSize_ + CalcFieldsSize() + 5; }
  static int32_t ReadId(const uint8_t* p) {
    int32_t id;
    std::memcpy(&id, p, 4);
    return id;
  }
  int IndexOfId(int32_t id) const {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (rows_[i].id == id) return static_cast<int>(i);
    return -1;
  }
  // An inserted record goes before the cursor's record; an appended one last.
  void StoreNew(TRecordBuffer buffer) {
    // Ids start at 1 and only grow, so a deleted row's id is never handed out again.
    Row row{++lastId_, std::vector<uint8_t>(buffer, buffer + dataSize_), blobs_[buffer]};
    // A cursor of -1 inserts at the front; the cursor is then left on the new row.
    int at = std::clamp(cursor_, 0, static_cast<int>(rows_.size()));
    rows_.insert(rows_.begin() + at, std::move(row));
    cursor_ = at;
  }

  std::vector<ArrayColumn> columns_;
  std::vector<Row> rows_;
  std::vector<int> offsets_;
  int dataSize_ = 0;
  int cursor_ = -1;
  int32_t lastId_ = 0;
  bool open_ = false;
  // Entries are made by AllocRecordBuffer and InternalInitRecord, refilled by GetRecord and
  // removed by FreeRecordBuffer.
  std::map<TRecordBuffer, std::vector<std::string>> blobs_;
};

}  // namespace quillo::testing
