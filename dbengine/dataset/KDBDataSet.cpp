/*
 * TKDBDataSet ties a dataset's open and close to a database it finds by name through the sessions.
 * OpenCursor reconciles the session name, opens and registers the database, then opens the base
 * cursor; CloseCursor undoes this in reverse order. TKDEDataSet lays out each record buffer in
 * this order: data slots at FieldOffset, the calculated area at dataSize_, a 4-byte bookmark, a
 * 1-byte bookmark flag, then the optional deferred flags and image. CalcRecordLayout must run
 * before any buffer is allocated, because the sizes and offsets come from it. Each blob slot owns
 * a stream created and deleted with its buffer.
 */
#include "dbengine/dataset/KDBDataSet.h"

#include <cstring>

#include "dbengine/dataset/KelpBlobStream.h"
#include "dbengine/dataset/KelpDatabase.h"
#include "dbengine/dataset/KelpSession.h"
#include "dbengine/table/OptimBlobStream.h"
#include "platform/text/DateTime.h"

namespace quillo {

namespace {

// The stored form of the zero date-time (1899-12-30 00:00): 693594 days of milliseconds.
constexpr double kZeroDateTimeMSecs = 59926521600000.0;

}  // namespace

// ---- TKDBDataSet ----

TKDBDataSet::TKDBDataSet(TComponent* owner) : TDataSet(owner) {
  // A dataset placed beside a session with an automatic name joins it.
  if (owner) {
    // When several sessions match, the last one's name is kept.
    for (int i = 0; i < Sessions().Count(); ++i) {
      TKelpSession* s = Sessions().Sessions(i);
      if (s->Owner() == owner && s->AutoSessionName()) sessionName_ = s->SessionName();
    }
  }
  // Registration is undone in the destructor.
  Sessions().AddComponent(this);
}

TKDBDataSet::~TKDBDataSet() { Sessions().RemoveComponent(this); }

void TKDBDataSet::SetDatabaseName(const std::string& value) {
  // While loading, the name is stored without the inactive check or the change event.
  if (IsLoading()) {
    databaseName_ = value;
    return;
  }
  // An unchanged name returns before the checks, so setting the same name on an open dataset
  // raises nothing.
  if (value == databaseName_) return;
  CheckInactive();
  if (database_) Error("Cannot perform this operation on an open database");
  databaseName_ = value;
  DataEvent(dePropertyChange);
}

void TKDBDataSet::SetSessionName(const std::string& value) {
  CheckInactive();
  sessionName_ = value;
  DataEvent(dePropertyChange);
}

TKelpSession* TKDBDataSet::GetDBSession() const {
  // A held database's session wins over the name, so a later rename does not move an open dataset.
  if (database_ && database_->Session()) return database_->Session();
  if (TKelpSession* s = Sessions().FindSession(sessionName_)) return s;
  return &DefaultSession();
}

void TKDBDataSet::DatabaseConnectChanged(bool connected) {
  if (!connected && Active()) Close();
}

void TKDBDataSet::CheckDBSessionName() {
  // If the named session exists but lacks the database while the default session has it, the
  // default session's database gets CheckSessionName(true). Empty names skip this.
  if (sessionName_.empty() || databaseName_.empty()) return;
  TKelpSession* named = Sessions().FindSession(sessionName_);
  if (!named || named->FindDatabase(databaseName_)) return;
  TKelpDatabase* db = DefaultSession().FindDatabase(databaseName_);
  if (db) db->CheckSessionName(true);
}

void TKDBDataSet::OpenDatabase() {
  TKelpSession* session = Sessions().GetSession(sessionName_);
  // Opens with true, unlike SetPassword's uncounted false open; CloseDatabase hands it back
  // through the session.
  database_ = session->OpenDatabase(databaseName_, Owner(), this, true);
  database_->RegisterClient(this);
  database_->CheckCanAccess();
}

void TKDBDataSet::CloseDatabase() {
  // database_ is cleared before unregistering, so Database() and GetDBSession no longer report the
  // database while it is released.
  TKelpDatabase* db = database_;
  if (!db) return;
  database_ = nullptr;
  db->UnRegisterClient(this);
  if (TKelpSession* s = db->Session()) s->CloseDatabase(db);
}

void TKDBDataSet::OpenCursor(bool infoQuery) {
  // The session check and the database open come before the base cursor opens.
  CheckDBSessionName();
  OpenDatabase();
  TDataSet::OpenCursor(infoQuery);
}

void TKDBDataSet::CloseCursor() {
  // The reverse of OpenCursor: the base cursor closes before the database is released.
  TDataSet::CloseCursor();
  CloseDatabase();
}

// ---- TKDEDataSet ----

TKDEDataSet::TKDEDataSet(TComponent* owner) : TKDBDataSet(owner) {}

TKDEDataSet::~TKDEDataSet() = default;

void TKDEDataSet::SetMediumType(TKelpDBMediumType value) {
  if (value == mediumType_) return;
  CheckInactive();
  mediumType_ = value;
  // An already known database gets the new medium type too.
  if (TKelpDatabase* db = GetDBSession()->FindDatabase(DatabaseName())) db->SetMediumType(value);
}

void TKDEDataSet::SetPassword(const std::string& password) {
  TKelpDatabase* db = GetDBSession()->OpenDatabase(DatabaseName(), Owner(), this, false);
  db->SetPassword(password);
}

void TKDEDataSet::CalcRecordLayout() {
  // Indexed by FieldNo, which starts at 1, so the size is the def count plus one. Entry 0 never
  // gets a slot, and its flag byte counts deferred decodes.
  fieldOffsets_.assign(std::size_t(FieldDefs().Count()) + 1, -1);
  dataSize_ = 0;
  for (const auto& f : Fields()) {
    if (f->FieldKind() != TFieldKind::fkData || f->FieldNo() <= 0) continue;
    if (std::size_t(f->FieldNo()) >= fieldOffsets_.size()) fieldOffsets_.resize(std::size_t(f->FieldNo()) + 1, -1);
    fieldOffsets_[std::size_t(f->FieldNo())] = dataSize_;
    // A blob slot holds a stream pointer. For example, with int FieldNo 1 (4 bytes), blob 2 and
    // string 3 (21 bytes) on 8-byte pointers, the offsets are 0, 4 and 12 and dataSize_ is 33.
    dataSize_ += f->IsBlob() ? int(sizeof(TOptimBlobStream*)) : f->DataSize();
  }
  changedFields_.assign(fieldOffsets_.size(), false);
}

int TKDEDataSet::FieldOffset(int fieldNo) const {
  // Calculated and lookup fields have FieldNo 0 or less and get -1.
  if (fieldNo <= 0 || std::size_t(fieldNo) >= fieldOffsets_.size()) return -1;
  return fieldOffsets_[std::size_t(fieldNo)];
}

TOptimBlobStream* TKDEDataSet::BlobSlot(TRecordBuffer buffer, const TField* field) const {
  int offset = FieldOffset(field->FieldNo());
  if (!buffer || offset < 0 || !field->IsBlob()) return nullptr;
  TOptimBlobStream* stream = nullptr;
  // Read by memcpy because a slot offset need not be pointer-aligned.
  std::memcpy(&stream, buffer + offset, sizeof stream);
  return stream;
}

TRecordBuffer TKDEDataSet::AllocRecordBuffer() {
  // Zero-filled; GetRecordSize includes the calculated, bookmark and deferred areas.
  auto* buffer = new uint8_t[std::size_t(GetRecordSize())]();
  for (const auto& f : Fields()) {
    int offset = FieldOffset(f->FieldNo());
    if (f->FieldKind() != TFieldKind::fkData || !f->IsBlob() || offset < 0) continue;
    auto* stream = new TOptimBlobStream();
    std::memcpy(buffer + offset, &stream, sizeof stream);
  }
  return buffer;
}

void TKDEDataSet::FreeRecordBuffer(TRecordBuffer& buffer) {
  if (!buffer) return;
  for (const auto& f : Fields()) {
    if (f->FieldKind() != TFieldKind::fkData) continue;
    // BlobSlot returns null for non-blob fields, and deleting null does nothing.
    delete BlobSlot(buffer, f.get());
  }
  delete[] buffer;
  buffer = nullptr;
}

void TKDEDataSet::ClearCalcFields(TRecordBuffer buffer) {
  std::memset(buffer + dataSize_, 0, std::size_t(CalcFieldsSize()));
}

void TKDEDataSet::InternalInitRecord(TRecordBuffer buffer) {
  ClearCalcFields(buffer);
  // Zeroes the 4-byte bookmark and its flag byte.
  std::memset(buffer + dataSize_ + CalcFieldsSize(), 0, 5);
  // Clears every flag, including the decode counter at index 0.
  if (uint8_t* flags = DeferredFlags(buffer)) std::memset(flags, 0, fieldOffsets_.size());
  // A single timestamp, so every Date and Time field of the record gets the same moment.
  const TTimeStamp now = DateTimeToTimeStamp(Now());
  for (const auto& f : Fields()) {
    int offset = FieldOffset(f->FieldNo());
    if (f->FieldKind() != TFieldKind::fkData || offset < 0) continue;
    uint8_t* slot = buffer + offset;
    if (f->IsBlob()) {
      TOptimBlobStream* stream = BlobSlot(buffer, f.get());
      // The existing stream is reset rather than replaced, so the slot keeps its owned pointer.
      stream->SetBlobInfo(nullptr, 0, false, false);
      stream->SetSize(0);
      continue;
    }
    std::memset(slot, 0, std::size_t(f->DataSize()));
    switch (f->DataType()) {
      // DateTime fields start at the zero date-time; Date and Time fields start at the current
      // date and time.
      case ftDateTime: std::memcpy(slot, &kZeroDateTimeMSecs, 8); break;
      case ftDate: std::memcpy(slot, &now.Date, 4); break;
      case ftTime: std::memcpy(slot, &now.Time, 4); break;
      default: break;
    }
  }
}

void TKDEDataSet::AllocKeyBuffers() {
  FreeKeyBuffers();
  for (int i = 0; i < 4; ++i) {
    TRecordBuffer b = AllocRecordBuffer();
    InternalInitRecord(b);
    // Each key buffer is a full record buffer, freed by FreeKeyBuffers; keyBuffer_ starts on the
    // first.
    keyBuffers_.push_back(b);
  }
  keyBuffer_ = keyBuffers_.front();
}

void TKDEDataSet::FreeKeyBuffers() {
  for (TRecordBuffer& b : keyBuffers_) FreeRecordBuffer(b);
  keyBuffers_.clear();
  keyBuffer_ = nullptr;
  // Also reset, so the filter state falls back to TempBuffer.
  filterBuffer_ = nullptr;
}

TRecordBuffer TKDEDataSet::GetActiveRecBuf() {
  switch (State()) {
    // Browsing an empty dataset yields no buffer, so GetFieldData returns false.
    case dsBrowse: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue: return ActiveBuffer();
    case dsSetKey: return keyBuffer_;
    case dsCalcFields: return CalcBuffer();
    case dsFilter: return filterBuffer_ ? filterBuffer_ : TempBuffer();
    default: return nullptr;
  }
}

bool TKDEDataSet::GetFieldData(TField* field, void* buffer) {
  TRecordBuffer rec = GetActiveRecBuf();
  if (!rec) return false;
  if (field->Calculated()) {
    // A calculated value sits at its Offset inside the calculated area: one presence byte, then
    // DataSize bytes.
    const uint8_t* slot = rec + dataSize_ + field->Offset();
    if (slot[0] && buffer) std::memcpy(buffer, slot + 1, std::size_t(field->DataSize()));
    return slot[0] != 0;
  }
  // With no buffer only presence is asked, and a data field of an existing record counts as
  // present.
  if (!buffer) return true;
  int offset = FieldOffset(field->FieldNo());
  // Blobs are read through their streams, never copied here.
  if (field->IsBlob() || offset < 0) DatabaseError("General error");
  // Decoded first, so the slot holds the value instead of coded bytes.
  DecodeDeferred(rec, field->FieldNo());
  std::memcpy(buffer, rec + offset, std::size_t(field->DataSize()));
  return true;
}

void TKDEDataSet::SetFieldData(TField* field, const void* buffer) {
  TRecordBuffer rec = GetActiveRecBuf();
  if (!rec) return;
  if (field->Calculated()) {
    uint8_t* slot = rec + dataSize_ + field->Offset();
    slot[0] = buffer ? 1 : 0;
    if (buffer) std::memcpy(slot + 1, buffer, std::size_t(field->DataSize()));
  } else if (buffer) {
    int offset = FieldOffset(field->FieldNo());
    if (field->IsBlob() || offset < 0) DatabaseError("General error");
    std::memcpy(rec + offset, buffer, std::size_t(field->DataSize()));
    // Without clearing the flag, a later read would decode the stored value over the one just
    // written.
    if (uint8_t* flags = DeferredFlags(rec)) flags[field->FieldNo()] = 0;  // the whole slot is written
    FieldChanged(field);
  }
  // The calculated and filter states write without firing field-change events.
  if (State() != dsCalcFields && State() != dsFilter) DataEvent(deFieldChange, reinterpret_cast<intptr_t>(field));
}

void TKDEDataSet::DecodeAllDeferred(TRecordBuffer buffer) {
  uint8_t* flags = DeferredFlags(buffer);
  if (!flags) return;
  DecodeDeferredFields(buffer);
  // Flags 1..n are cleared and the counter in flag 0 is left as it is.
  if (fieldOffsets_.size() > 1) std::memset(flags + 1, 0, fieldOffsets_.size() - 1);
}

void TKDEDataSet::DecodeDeferredFields(TRecordBuffer buffer) {
  const uint8_t* flags = DeferredFlags(buffer);
  // Only DecodeAllDeferred calls this, after it checks that the flags exist.
  for (std::size_t no = 1; no < fieldOffsets_.size(); ++no)
    if (flags[no]) DecodeDeferredField(buffer, int(no));
}

void TKDEDataSet::FieldChanged(const TField* field) {
  std::size_t no = std::size_t(field->FieldNo());
  // Fields outside the layout are ignored.
  if (field->FieldKind() == TFieldKind::fkData && no < changedFields_.size()) changedFields_[no] = true;
}

bool TKDEDataSet::FieldWasChanged(int fieldNo) const {
  return fieldNo > 0 && std::size_t(fieldNo) < changedFields_.size() && changedFields_[std::size_t(fieldNo)];
}

// Edit and Insert both start with no field marked changed.
void TKDEDataSet::InternalEdit() { changedFields_.assign(changedFields_.size(), false); }
void TKDEDataSet::InternalInsert() { changedFields_.assign(changedFields_.size(), false); }

std::unique_ptr<TStream> TKDEDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  return std::make_unique<TKelpBlobStream>(field, mode);
}

// ---- bookmarks and record numbers ----

void TKDEDataSet::GetBookmarkData(TRecordBuffer buffer, uint8_t* data) {
  // The bookmark is the 4 bytes right after the calculated area.
  std::memcpy(data, buffer + dataSize_ + CalcFieldsSize(), 4);
}

void TKDEDataSet::SetBookmarkData(TRecordBuffer buffer, const uint8_t* data) {
  std::memcpy(buffer + dataSize_ + CalcFieldsSize(), data, 4);
}

TBookmarkFlag TKDEDataSet::GetBookmarkFlag(TRecordBuffer buffer) {
  // The flag is the byte after the bookmark.
  return static_cast<TBookmarkFlag>(buffer[dataSize_ + CalcFieldsSize() + 4]);
}

void TKDEDataSet::SetBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
  buffer[dataSize_ + CalcFieldsSize() + 4] = flag;
}

void TKDEDataSet::InternalSetToRecord(TRecordBuffer buffer) {
  uint8_t bookmark[4];
  GetBookmarkData(buffer, bookmark);
  InternalGotoBookmark(bookmark);
}

int TKDEDataSet::GetRecNo() {
  UpdateCursorPos();
  // A cursor before the first record (-1) reports 1 when there are records and 0 when there are
  // none; otherwise cursor_ 4 reports 5.
  if (cursor_ == -1 && GetRecordCount() > 0) return 1;
  return cursor_ + 1;
}

void TKDEDataSet::SetRecNo(int value) {
  CheckBrowseMode();
  // Values 0 through the record count pass the check; 0 puts cursor_ at -1.
  if (value < 0 || value > GetRecordCount() || value == RecNo()) return;
  DoBeforeScroll();
  // Record numbers start at 1 and cursor_ at 0.
  cursor_ = value - 1;
  Resync(0, dcCursor);
  DoAfterScroll();
}

}  // namespace quillo
