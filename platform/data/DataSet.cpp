/*
 * Implements a dataset's shared logic over record hooks that a concrete dataset supplies
 * (InternalOpen, GetRecord, InternalPost and the like). Three record buffers carry the data: the
 * active one holds the current record, each read goes into the scratch one and is swapped in only
 * on success, and the temp one serves peeks and key scans. Open, navigation, edit, insert, post,
 * cancel and delete keep state_, bof_, eof_ and recordValid_ in step and report to data sources
 * through DataEvent. DisableControls nesting and temporary calculation states silence those
 * reports. Peeks and scans move the underlying cursor, so RestoreCursor or Resync must follow
 * them.
 */
#include "platform/data/DataSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/text/ConvertError.h"
#include "platform/data/DataSource.h"
#include "platform/text/SameText.h"
#include "platform/text/ScopeExit.h"
#include "platform/files/Stream.h"

namespace quillo {

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), fields_(this) {}

TDataSet::~TDataSet() {
  // Marks the component as destroying; SetActive then skips BeforeClose and AfterClose.
  SetDestroying();
  // Data sources outlive nothing of ours: they forget this dataset.
  std::vector<TDataSource*> sources = dataSources_;
  // Walks a copy, so the loop holds even if a source leaves the list while being told.
  for (TDataSource* s : sources) s->DataSetDestroyed();
}

// ---- opening and closing ----

void TDataSet::SetActive(bool value) {
  // Setting the current value again does nothing.
  if (value == Active()) return;
  if (value) {
    DoBeforeOpen();
    // CheckInactive lets dsOpening pass, so work that needs a closed dataset can still run during
    // InternalOpen.
    state_ = dsOpening;
    {
      // On failure (guards run last first): close, then drop default fields
      // made by the failed open, which must not pass for persistent ones next time.
      ScopeFailure forgetFields([&] {
        if (defaultFields_) DestroyFields();
      });
      ScopeFailure close([&] {
        state_ = dsInactive;
        CloseCursor();
      });
      OpenCursor(false);
      ActivateFirst();
    }
    // Set while AfterOpen runs; the ScopeExit clears it even when the handler throws.
    opening_ = true;
    SetState(dsBrowse);
    {
      ScopeExit opened([&] { opening_ = false; });
      DoAfterOpen();
    }
    // A dataset may narrow its records in its open handler (a table's range
    // and filter): the current record is read again, and the controls hear
    // of the records as they are now. Unless the handler moved away, that is
    // still the first record, and a fresh open stands at Bof.
    if (state_ == dsBrowse) {
      const bool atFirst = bof_;
      // Resync sets bof_ to false for any found record, which is why a first-record position is
      // put back after it.
      Resync(0);
      if (atFirst) bof_ = true;
    }
    // An empty dataset gets no AfterScroll.
    if (!IsEmpty()) DoAfterScroll();
  } else {
    if (!(ComponentState() & csDestroying)) DoBeforeClose();
    SetState(dsInactive);
    CloseCursor();
    if (!(ComponentState() & csDestroying)) DoAfterClose();
  }
}

void TDataSet::OpenCursor(bool /*infoQuery*/) {
  // True when the fields list was empty before InternalOpen; the failure guard in SetActive then
  // destroys the fields this open created.
  defaultFields_ = fields_.Count() == 0;
  InternalOpen();
  // Set only after InternalOpen returns, so CloseCursor after a failed InternalOpen skips
  // InternalClose.
  internalOpenComplete_ = true;
  AllocateBuffers();
}

void TDataSet::CloseCursor() {
  FreeBuffers();
  recordValid_ = false;
  // bof_ and eof_ both true is how the flags say there is no record.
  bof_ = eof_ = true;
  modified_ = false;
  if (internalOpenComplete_) {
    internalOpenComplete_ = false;
    InternalClose();
  }
}

void TDataSet::AllocateBuffers() {
  activeBuffer_ = AllocRecordBuffer();
  scratchBuffer_ = AllocRecordBuffer();
  tempBuffer_ = AllocRecordBuffer();
}

void TDataSet::FreeBuffers() {
  for (TRecordBuffer* b : {&activeBuffer_, &scratchBuffer_, &tempBuffer_}) {
    if (*b) FreeRecordBuffer(*b);
    *b = nullptr;
  }
  // calcBuffer_ only borrows one of the buffers, so it is just cleared.
  calcBuffer_ = nullptr;
}

void TDataSet::ActivateFirst() {
  recordValid_ = false;
  bof_ = true;
  eof_ = false;
  InternalFirst();
  // InternalFirst stands before the first record; an empty dataset fails this first read and ends
  // with bof_ and eof_ both true.
  if (!FetchRecord(gmNext)) eof_ = true;
}

// ---- reading records ----

bool TDataSet::FetchRecord(TGetMode mode, bool doCheck) {
  // Reading into the scratch buffer leaves the active record intact when the read fails.
  if (GetRecord(scratchBuffer_, mode, doCheck) != grOK) return false;
  std::swap(activeBuffer_, scratchBuffer_);
  recordValid_ = true;
  // Calculated fields are worked out for each record that becomes current.
  GetCalcFields(activeBuffer_);
  return true;
}

void TDataSet::UpdateCursorPos() {
  // Moves the underlying cursor to the active record before an operation relative to it; a
  // bfInserted record has no place, so the cursor stays put.
  if (!recordValid_ || !activeBuffer_) return;
  switch (GetBookmarkFlag(activeBuffer_)) {
    case bfCurrent: InternalSetToRecord(activeBuffer_); break;
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
    case bfInserted: break;
  }
}

void TDataSet::Resync(TResyncMode mode) { Resync(mode, dcAll); }

void TDataSet::Resync(TResyncMode mode, TDataSetChange change) {
  CheckActive();
  if (mode & rmExact) {
    // A failed exact read keeps the former record current.
    if (!FetchRecord(gmCurrent, true)) Error("Record not found or changed by another user");
  } else {
    recordValid_ = false;
    // Tries current, then next, then prior: after deleting the last record the first two reads
    // fail and the new last record becomes current.
    if (!FetchRecord(gmCurrent) && !FetchRecord(gmNext)) FetchRecord(gmPrior);
  }
  // Both flags turn true only when no record could be read at all.
  bof_ = eof_ = !recordValid_;
  DataEvent(deDataSetChange, change);
}

// ---- navigation ----

void TDataSet::First() {
  // A pending edit is posted or cancelled before moving.
  CheckBrowseMode();
  DoBeforeScroll();
  ActivateFirst();
  bof_ = true;
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  recordValid_ = false;
  InternalLast();
  // InternalLast stands past the end; reading the prior record makes the last record current.
  FetchRecord(gmPrior);
  eof_ = true;
  // bof_ stays true only for an empty dataset.
  bof_ = !recordValid_;
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  int moved = 0;
  DoBeforeScroll();
  // Example: with two records after the current one, MoveBy(3) reads two, the third read fails,
  // eof_ turns true and 2 is returned; at eof_ a forward move reads nothing but AfterScroll still
  // runs.
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = eof_ = false;
    UpdateCursorPos();
    while (distance > 0) {
      if (!FetchRecord(gmNext)) {
        eof_ = true;
        break;
      }
      --distance;
      ++moved;
    }
    while (distance < 0) {
      if (!FetchRecord(gmPrior)) {
        bof_ = true;
        break;
      }
      ++distance;
      --moved;
    }
    if (!recordValid_) bof_ = eof_ = true;
    // Controls hear one scroll event carrying the signed count actually moved.
    DataEvent(deDataSetScroll, moved);
  }
  DoAfterScroll();
  return moved;
}

// ---- editing ----

void TDataSet::CheckActive() const {
  if (!Active()) Error("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckInactive() const {
  // dsOpening counts as inactive here.
  if (Active() && state_ != dsOpening) Error("Cannot perform this operation on an open dataset");
}

void TDataSet::CheckCanModify() {
  if (!CanModify()) Error("Cannot modify a read-only dataset");
}

void TDataSet::CheckOperation(const std::function<void()>& operation, const TDataSetErrorEvent& onError) {
  // Only EDatabaseError is caught; daFail rethrows, daAbort raises an abort, and any other action
  // runs the operation again.
  for (;;) {
    try {
      operation();
      return;
    } catch (EDatabaseError& e) {
      if (!onError) throw;
      TDataAction action = daFail;
      onError(*this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

void TDataSet::BeginInsertAppend(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
  // Append starts from the end, insert from the current record.
  if (append) InternalLast();
  else UpdateCursorPos();
  // The record the insert stands before; RestoreCursor goes back to it after peeks.
  insertOrigin_ = GetBookmark();
  InternalInsert();
  // The new record takes the active buffer; the record it replaces is read
  // again from the dataset when the insert ends.
  InternalInitRecord(scratchBuffer_);
  ClearCalcFields(scratchBuffer_);
  // RestoreCursor reads this flag to tell an appended record from an inserted one.
  SetBookmarkFlag(scratchBuffer_, append ? bfEOF : bfInserted);
  std::swap(activeBuffer_, scratchBuffer_);
  recordValid_ = true;
  bof_ = false;
  eof_ = append;
  SetState(dsInsert);
  {
    // If the new-record handler throws while still inserting, the dataset returns to browse and
    // reads a real record again.
    ScopeFailure cancel([&] {
      if (state_ == dsInsert) {
        SetState(dsBrowse);
        Resync(0);
      }
    });
    DoOnNewRecord();
  }
  // Values the new-record handler set do not count as changes, so CheckBrowseMode cancels an
  // untouched new record instead of posting it.
  modified_ = false;
  // The handler may have left the insert state.
  if (state_ == dsInsert) GetCalcFields(activeBuffer_);
  DataEvent(deDataSetChange, dcCursor);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  CheckActive();
  // Editing an empty dataset starts an insert instead.
  if (IsEmpty()) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  CheckOperation(
      [this] {
        UpdateCursorPos();
        InternalEdit();
      },
      OnEditError);
  GetCalcFields(activeBuffer_);
  SetState(dsEdit);
  DataEvent(deRecordChange);
  DoAfterEdit();
}

void TDataSet::UpdateRecord() {
  if (!(state_ == dsEdit || state_ == dsInsert || state_ == dsSetKey))
    Error("Dataset not in edit or insert mode");
  // Lets linked controls write their pending text into the fields before a post.
  DataEvent(deUpdateRecord);
}

void TDataSet::Post() {
  UpdateRecord();
  // dsSetKey passes UpdateRecord but is not posted here.
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  DoBeforePost();
  CheckOperation(
      [this] {
        // Only an edited record has a place to return to; an inserted one is placed by
        // InternalPost.
        if (state_ == dsEdit) UpdateCursorPos();
        InternalPost();
      },
      OnPostError);
  SetState(dsBrowse);
  Resync(0, dcRecordPosted);
  DoAfterPost();
}

// The base post does no storage; it only checks required fields.
void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::CheckRequiredFields() {
  for (const auto& f : fields_)
    if (f->Required && !f->ReadOnly && f->FieldKind() == TFieldKind::fkData && f->IsNull())
      DatabaseError("Field '" + f->DisplayName() + "' must have a value");
}

void TDataSet::Cancel() {
  // Outside edit or insert, Cancel does nothing.
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  DoBeforeCancel();
  if (state_ == dsEdit) UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync(0, dcCursor);
  DoAfterCancel();
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting while inserting or setting a key cancels that instead.
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (IsEmpty()) Error("Cannot perform this operation on an empty dataset");
  CheckCanModify();
  DataEvent(deCheckBrowseMode, dcRecordDeleted);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation(
      [this] {
        UpdateCursorPos();
        InternalDelete();
      },
      OnDeleteError);
  SetState(dsBrowse);
  // Resync makes the next record current, or the prior one when the last was deleted.
  Resync(0, dcRecordDeleted);
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      // A changed record is posted, an untouched one cancelled.
      if (modified_) Post();
      else Cancel();
      break;
    case dsSetKey: Post(); break;
    default: break;
  }
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  DoBeforeRefresh();
  UpdateCursorPos();
  InternalRefresh();
  Resync(0);
  DoAfterRefresh();
}

// ---- reading rows for display ----

TGetResult TDataSet::GetRecordAt(TRecordBuffer buffer, int recNo) {
  // A linear walk from the start: recNo 3 takes three reads and leaves the third record in the
  // buffer; recNo 0 or less reads nothing and yields grEOF.
  InternalFirst();
  TGetResult result = grEOF;
  for (int i = 0; i < recNo; ++i) {
    result = GetRecord(buffer, gmNext, false);
    if (result != grOK) break;
  }
  return result;
}

void TDataSet::RestoreCursor() {
  if (state_ == dsInsert) {
    // An appended record returns to the end; an inserted one to its origin bookmark, or to the
    // start when there is none or it fails.
    if (GetBookmarkFlag(activeBuffer_) == bfEOF) {
      InternalLast();
    } else if (!insertOrigin_.empty()) {
      try {
        InternalGotoBookmark(insertOrigin_.data());
      } catch (const EDatabaseError&) {
        InternalFirst();
      }
    } else {
      InternalFirst();
    }
  } else if (recordValid_) {
    // Otherwise the active record's place is taken again, or the start when there is no record.
    UpdateCursorPos();
  } else {
    InternalFirst();
  }
}

void TDataSet::ShowTempBuffer(const std::function<void()>& visit) {
  // The calculation state silences DataEvent and makes fields read calcBuffer_; both are put back
  // before any error is rethrown.
  GetCalcFields(tempBuffer_);
  // Fields read the calculation buffer in the calculation state.
  TDataSetState saved = SetTempState(dsCalcFields);
  TRecordBuffer savedCalc = calcBuffer_;
  calcBuffer_ = tempBuffer_;
  std::exception_ptr error;
  try {
    visit();
  } catch (...) {
    error = std::current_exception();
  }
  calcBuffer_ = savedCalc;
  RestoreState(saved);
  if (error) std::rethrow_exception(error);
}

bool TDataSet::PeekRecord(int recNo, const std::function<void()>& visit) {
  // True only when exactly the one record was read and visited.
  return PeekRecords(recNo, 1, [&](int) { visit(); }) == 1;
}

int TDataSet::PeekRecords(int from, int count, const std::function<void(int recNo)>& visit,
                          const std::vector<TField*>* fields) {
  CheckActive();
  if (from < 1 || count <= 0) return 0;
  // Calculated fields are worked out from the whole record.
  if (fields && (OnCalcFields || std::any_of(fields->begin(), fields->end(),
                                             [](const TField* f) { return f->Calculated(); })))
    fields = nullptr;
  int shown = 0;
  std::exception_ptr error;
  try {
    ReadRecordRun(tempBuffer_, from, count, fields, [&](int recNo) {
      ShowTempBuffer([&] { visit(recNo); });
      ++shown;
    });
  } catch (...) {
    error = std::current_exception();
  }
  // The cursor is put back whether the run ended, failed or was cut short.
  RestoreCursor();
  if (error) std::rethrow_exception(error);
  // Example: with 10 records, from 9 and count 5 visits records 9 and 10 and returns 2.
  return shown;
}

namespace {
// Ends a run of peeks at the record found; the run puts the cursor back as
// it does for any error of its visitor.
struct PeekFound {
  int recNo;
};
}  // namespace

int TDataSet::FindPeekRecord(int from, int count, const std::function<bool(int recNo)>& visit,
                             const std::vector<TField*>* fields) {
  try {
    PeekRecords(from, count, [&](int recNo) {
      // The throw unwinds through PeekRecords, which restores the cursor and rethrows; 0 means no
      // record matched.
      if (visit(recNo)) throw PeekFound{recNo};
    }, fields);
  } catch (const PeekFound& found) {
    return found.recNo;
  }
  return 0;
}

void TDataSet::ReadRecordRun(TRecordBuffer buffer, int from, int count, const std::vector<TField*>* /*fields*/,
                             const std::function<void(int recNo)>& each) {
  // The field list is not used here; the first record is reached through GetRecordAt and the rest
  // by sequential reads.
  if (GetRecordAt(buffer, from) != grOK) return;
  each(from);
  for (int i = 1; i < count; ++i) {
    if (GetRecord(buffer, gmNext, false) != grOK) return;
    each(from + i);
  }
}

void TDataSet::ScrollToRecNo(int recNo) {
  CheckBrowseMode();  // a pending edit is posted with its own events
  const int from = RecNo();
  const int count = RecordCount();
  // Out of range or the current record does nothing; a negative count means unknown and skips the
  // upper check.
  if (recNo == from || recNo < 1 || (count >= 0 && recNo > count)) return;
  // SetRecNo tells of a data-set change; the sources hear a scroll instead.
  {
    // Raising the count directly silences SetRecNo's events without the state bookkeeping of
    // DisableControls.
    ++disableCount_;
    ScopeExit enable([&] { --disableCount_; });
    SetRecNo(recNo);
  }
  const int at = RecNo();
  if (at == recNo) {
    DataEvent(deDataSetScroll, at - from);
  } else if (at >= 1) {
    // Example: asked for 5 but landed on 3, MoveBy(2) covers the rest.
    MoveBy(recNo - at);  // a dataset that cannot position directly
  } else {
    // An unknown position is reached by counting from the first record.
    First();
    MoveBy(recNo - 1);
  }
}

// ---- bookmarks ----

TBookmark TDataSet::GetBookmark() {
  // Empty when no record is current, bookmarks are not supported or the state is not browse, edit
  // or insert.
  if (!Active() || !recordValid_ || bookmarkSize_ <= 0) return {};
  if (state_ != dsBrowse && state_ != dsEdit && state_ != dsInsert) return {};
  // An inserted, appended or boundary buffer has no stored record to mark.
  if (GetBookmarkFlag(activeBuffer_) != bfCurrent) return {};
  TBookmark bookmark(static_cast<size_t>(bookmarkSize_));
  GetBookmarkData(activeBuffer_, bookmark.data());
  return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  CheckBrowseMode();
  // A bookmark of another length cannot belong to this dataset.
  if (static_cast<int>(bookmark.size()) != bookmarkSize_) DatabaseError("Bookmark not found");
  DoBeforeScroll();
  InternalGotoBookmark(bookmark.data());
  Resync(rmExact | rmCenter, dcCursor);
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& /*bookmark*/) { return false; }

// ---- data events ----

void TDataSet::DisableControls() {
  // Nested calls only count; the outermost remembers the state to compare on enabling.
  if (disableCount_++ == 0) disableState_ = state_;
}

void TDataSet::EnableControls() {
  // Surplus calls are ignored, and only the last matching call notifies: a state event if the
  // state moved while disabled, then one data-set change when open.
  if (disableCount_ == 0 || --disableCount_ > 0) return;
  if (disableState_ != state_) NotifyDataSources(deUpdateState, 0);
  if (Active()) NotifyDataSources(deDataSetChange, 0);
}

void TDataSet::DataEvent(TDataEvent event, intptr_t info) {
  // Calculation state silences everything, including modified_ and OnChange.
  if (tempStateDepth_ > 0) return;  // calculation, filter and key passes are silent
  if (event == deFieldChange) {
    // For deFieldChange the info carries the field's pointer.
    auto* field = reinterpret_cast<TField*>(info);
    if (field && field->FieldKind() == TFieldKind::fkData) {
      modified_ = true;
      if (autoCalcFields_ && (state_ == dsEdit || state_ == dsInsert)) GetCalcFields(activeBuffer_);
    }
    // OnChange runs even while controls are disabled; only the sources are silenced below.
    if (field && field->OnChange) field->OnChange(*field);
  }
  if (disableCount_ > 0) return;
  NotifyDataSources(event, info);
}

void TDataSet::NotifyDataSources(TDataEvent event, intptr_t info) {
  std::vector<TDataSource*> sources = dataSources_;
  for (TDataSource* s : sources)
    if (std::find(dataSources_.begin(), dataSources_.end(), s) != dataSources_.end()) s->DataEvent(event, info);
}

void TDataSet::ChangeFilter(std::string text, TFilterOptions options) {
  std::string oldText = filterText_;
  if (Active()) {
    CheckBrowseMode();
    // A bad expression raises here, before the stored filter changes.
    if (!text.empty()) PrepareFilter(text);
  }
  const bool changed = text != oldText || options != filterOptions_;
  filterText_ = std::move(text);
  filterOptions_ = options;
  // Records are filtered again only when something changed on an open, filtered dataset.
  if (!changed || !Active() || !filtered_) return;
  {
    ScopeFailure restore([&] { filterText_ = std::move(oldText); });
    RefilterRecords();
  }
  // The cursor goes to the first record that passes.
  First();
}

TDataSetState TDataSet::SetTempState(TDataSetState value) {
  TDataSetState old = state_;
  state_ = value;
  // Counts nesting; DataEvent stays silent while the count is above zero.
  ++tempStateDepth_;
  return old;
}

void TDataSet::RestoreState(TDataSetState value) {
  if (tempStateDepth_ > 0) --tempStateDepth_;
  state_ = value;
}

void TDataSet::SetState(TDataSetState value) {
  if (state_ == value) return;
  state_ = value;
  // Any real state change drops the modified flag and tells the controls.
  modified_ = false;
  DataEvent(deUpdateState);
}

// ---- fields ----

TField& TDataSet::FieldByName(std::string_view name) const {
  TField* f = FindField(name);
  if (!f) Error("Field '" + std::string(name) + "' not found");
  return *f;
}

void TDataSet::GetFieldList(std::vector<TField*>& list, std::string_view fieldNames) const {
  size_t pos = 0;
  // Example: "Name; City;" adds Name and City; the trailing empty item is skipped, and an unknown
  // name raises after earlier names were added.
  while (pos <= fieldNames.size()) {
    size_t end = fieldNames.find(';', pos);
    if (end == std::string_view::npos) end = fieldNames.size();
    std::string_view name = fieldNames.substr(pos, end - pos);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (!name.empty()) list.push_back(&FieldByName(name));
    pos = end + 1;
  }
}

void TDataSet::CreateFields() {
  for (const TFieldDef& def : fieldDefs_) {
    auto field = CreateField(def.DataType, def.Name, def.Size);
    field->Required = def.Required;
    fields_.Add(std::move(field));
  }
}

void TDataSet::BindFields(bool binding) {
  calcFieldsSize_ = 0;
  for (const auto& f : fields_) {
    // Unbinding only clears field numbers.
    if (!binding) {
      f->fieldNo_ = 0;
      continue;
    }
    if (f->FieldKind() == TFieldKind::fkData) {
      int i = fieldDefs_.IndexOf(f->FieldName());
      if (i < 0) Error("Field '" + f->FieldName() + "' not found");
      const TFieldDef& def = fieldDefs_[i];
      // String and fixed-char fields bind to each other's definitions.
      bool sameText = (def.DataType == ftString || def.DataType == ftFixedChar) &&
                      (f->DataType() == ftString || f->DataType() == ftFixedChar);
      if (def.DataType != f->DataType() && !sameText)
        Error("Type mismatch for field '" + f->FieldName() + "', expecting: " + FieldTypeName(f->DataType()) +
              " actual: " + FieldTypeName(def.DataType));
      f->fieldNo_ = def.FieldNo;
      f->offset_ = 0;
    } else {
      // The record layout keeps no blob in the calculated area.
      if (f->IsBlob() || f->DataSize() < 0)
        Error("Calculated field '" + f->FieldName() + "' cannot be of type " + FieldTypeName(f->DataType()));
      f->fieldNo_ = 0;
      f->offset_ = calcFieldsSize_;
      // Each calculated field takes its size plus one byte: sizes 8 and 4 give offsets 0 and 9 and
      // an area of 14.
      calcFieldsSize_ += f->DataSize() + 1;
    }
  }
}

void TDataSet::GetCalcFields(TRecordBuffer buffer) {
  // Nothing to compute without a calculated area or a handler.
  if (calcFieldsSize_ <= 0 && !OnCalcFields) return;
  TDataSetState saved = SetTempState(dsCalcFields);
  TRecordBuffer savedCalc = calcBuffer_;
  calcBuffer_ = buffer;
  std::exception_ptr error;
  try {
    ClearCalcFields(buffer);
    DoOnCalcFields();
  } catch (...) {
    error = std::current_exception();
  }
  calcBuffer_ = savedCalc;
  RestoreState(saved);
  // Handler errors go to InternalHandleException once state and buffer are back.
  if (error) InternalHandleException(error);
}

void TDataSet::DataConvert(TField* field, const void* source, void* dest, bool toNative) {
  const TFieldType type = field->DataType();
  if (type != ftDate && type != ftTime && type != ftDateTime) {
    int n = field->DataSize();
    // Every type but dates and times is copied byte for byte.
    if (n > 0) std::memcpy(dest, source, static_cast<size_t>(n));
    return;
  }
  if (toNative) {
    TDateTime value;
    std::memcpy(&value, source, sizeof value);
    TTimeStamp ts;
    if (!TryDateTimeToTimeStamp(value, ts))
      throw EConvertError("'" + std::to_string(value) + "' is not a valid date and time for field '" +
                          field->DisplayName() + "'");
    if (type == ftDate) {
      std::memcpy(dest, &ts.Date, 4);
    } else if (type == ftTime) {
      std::memcpy(dest, &ts.Time, 4);
    } else {
      // Date-times are stored as a millisecond count in a double.
      double ms = TimeStampToMSecs(ts);
      std::memcpy(dest, &ms, 8);
    }
    return;
  }
  TTimeStamp ts;
  bool ok = true;
  if (type == ftDate) {
    std::memcpy(&ts.Date, source, 4);
    ts.Time = 0;
  } else if (type == ftTime) {
    std::memcpy(&ts.Time, source, 4);
    // A time alone gets the date DateDelta.
    ts.Date = DateDelta;
  } else {
    double ms;
    std::memcpy(&ms, source, 8);
    ok = TryMSecsToTimeStamp(ms, ts);
  }
  TDateTime value = 0;
  // A stored value that will not convert reads as 0.
  if (!ok || !TryTimeStampToDateTime(ts, value)) value = 0;
  std::memcpy(dest, &value, sizeof value);
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* /*field*/, TBlobStreamMode /*mode*/) {
  Error("General error");
}

// ---- searching and links ----

namespace {

bool FieldMatchesKey(TField& field, const Variant& key, TLocateOptions options) {
  // A clear key matches only a null field.
  if (key.IsClear()) return field.IsNull();
  if (field.IsNull()) return false;
  switch (field.DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftMemo:
    case ftFmtMemo: {
      std::string text = field.AsString();
      std::string wanted = key.ToString();
      if (options & loPartialKey) {
        if (text.size() < wanted.size()) return false;
        // Partial keys compare only the key's length of text.
        text.resize(wanted.size());
      }
      return (options & loCaseInsensitive) ? SameText(text, wanted) : text == wanted;
    }
    case ftBoolean: return field.AsBoolean() == key.ToBool();
    case ftDate:
    case ftTime:
    // Dates and times match within half a millisecond.
    case ftDateTime: return std::fabs(field.AsDateTime() - key.ToDateTime()) < 0.5 / MSecsPerDay;
    case ftFloat:
    case ftCurrency: return field.AsFloat() == key.ToDouble();
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    // Integers are compared as doubles with the key.
    case ftLargeint: return static_cast<double>(field.AsLargeInt()) == key.ToDouble();
    default: return field.AsString() == key.ToString();
  }
}

}  // namespace

bool TDataSet::ScanForKey(std::string_view keyFields, const Variant& keyValues, TLocateOptions options,
                          std::string_view resultFields, Variant* result) {
  std::vector<TField*> keys;
  GetFieldList(keys, keyFields);
  std::vector<TField*> results;
  if (result) GetFieldList(results, resultFields);
  if (keys.empty()) return false;
  auto keyFor = [&](size_t i) -> Variant {
    if (keyValues.IsArray()) {
      const auto& items = keyValues.Items();
      // Key items are taken by position; a missing one becomes Null.
      return i < items.size() ? items[i] : Variant::Null();
    }
    return i == 0 ? keyValues : Variant::Null();
  };
  // Scans from the start through the temp buffer and leaves the underlying cursor on the match or
  // past the end; callers must Resync or RestoreCursor.
  InternalFirst();
  while (GetRecord(tempBuffer_, gmNext, false) == grOK) {
    GetCalcFields(tempBuffer_);
    // Fields read the calculation buffer in the calculation state.
    TDataSetState saved = SetTempState(dsCalcFields);
    TRecordBuffer savedCalc = calcBuffer_;
    calcBuffer_ = tempBuffer_;
    bool match = true;
    std::exception_ptr error;
    try {
      for (size_t i = 0; i < keys.size() && match; ++i) match = FieldMatchesKey(*keys[i], keyFor(i), options);
      if (match && result) {
        // One result field gives its value, several give an array; the first matching record wins.
        if (results.size() == 1) {
          *result = results[0]->Value();
        } else {
          std::vector<Variant> values;
          for (TField* f : results) values.push_back(f->Value());
          *result = VarArrayOf(std::move(values));
        }
      }
    } catch (...) {
      error = std::current_exception();
    }
    calcBuffer_ = savedCalc;
    RestoreState(saved);
    if (error) std::rethrow_exception(error);
    if (match) return true;
  }
  return false;
}

bool TDataSet::Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  DoBeforeScroll();
  bool found = false;
  {
    ScopeFailure restore([&] { RestoreCursor(); });
    found = ScanForKey(keyFields, keyValues, options, {}, nullptr);
  }
  if (!found) {
    // Not found: the cursor is put back and no AfterScroll runs, though BeforeScroll did.
    RestoreCursor();
    return false;
  }
  // The underlying cursor stands on the match, so an exact read makes it current.
  Resync(rmExact | rmCenter, dcCursor);
  DoAfterScroll();
  return true;
}

Variant TDataSet::Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields) {
  CheckBrowseMode();
  Variant result = Variant::Null();
  {
    ScopeFailure restore([&] { RestoreCursor(); });
    // Options 0 compare exactly and with case; the result stays Null when nothing matches.
    ScanForKey(keyFields, keyValues, 0, resultFields, &result);
  }
  // The current record never changes.
  RestoreCursor();
  return result;
}

bool TDataSet::FindRecord(bool, bool) { return false; }

bool TDataSet::IsLinkedTo(TDataSource* source) const {
  // A bounded walk: a broken chain of master sources must not hang the check.
  for (int steps = 0; source && steps < 1000; ++steps) {
    TDataSet* ds = source->DataSet();
    if (!ds) return false;
    // True when the source's dataset, or the dataset of any master further up, is this one.
    if (ds == this) return true;
    source = ds->DataSource();
  }
  return false;
}

}  // namespace quillo
