#include "dbengine/dataset/internal/KelpTableFilter.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#include "dbengine/dataset/KelpSession.h"
#include "dbengine/dataset/KelpTable.h"
#include "dbengine/table/FieldBuffers.h"
#include "dbengine/table/OptimBlobStream.h"
#include "platform/text/ScopeExit.h"
#include "platform/ports/ScreenCursor.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

bool IsAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The stored bytes of an integer key of the field's type; false when the
// value lies outside the type, so that no record can hold it.
bool PutIntegerKey(int fieldType, int64_t value, uint8_t* slot, int& size) {
  auto fits = [&](auto sample) {
    using T = decltype(sample);
    if (value < int64_t(std::numeric_limits<T>::min()) || value > int64_t(std::numeric_limits<T>::max()))
      return false;
    T v = T(value);
    std::memcpy(slot, &v, sizeof v);
    size = int(sizeof v);
    return true;
  };
  switch (fieldType) {
    case ftSmallint: return fits(int16_t{});
    case ftWord: return fits(uint16_t{});
    case ftInteger:
    case ftAutoInc: return fits(int32_t{});
    case ftLargeint: return fits(int64_t{});
    default: return false;
  }
}

}  // namespace

// For the length of one pass: the filter state on the temporary buffer, the
// wait cursor when the session asks for it, and the cursor position.
class TKelpTableFilter::ScanState {
 public:
  ScanState(TKelpTableFilter& filter, bool showBusy)
      : buffer(filter.table_.TempBuffer()), filter_(filter), table_(filter.table_) {
    if (!buffer) return;
    if (showBusy) {
      TKelpSession* session = table_.GetDBSession();
      busy_ = session && session->SQLHourGlass();
      if (busy_) SetScreenCursor(crSQLWait);
    }
    filterBuffer_.emplace(table_, buffer);
    filter_.buffer_ = buffer;
    cursor_ = table_.cursor_;
  }
  ~ScanState() {
    if (filterBuffer_) {
      table_.cursor_ = cursor_;
      filter_.buffer_ = nullptr;
    }
    if (busy_) SetScreenCursor(crDefault);
  }
  ScanState(const ScanState&) = delete;
  ScanState& operator=(const ScanState&) = delete;

  const TRecordBuffer buffer;

 private:
  TKelpTableFilter& filter_;
  TKelpTable& table_;
  std::optional<TKelpTable::TFilterBufferScope> filterBuffer_;
  int cursor_ = -1;
  bool busy_ = false;
};

TKelpTableFilter::TKelpTableFilter(TKelpTable& table) : table_(table), parser_(*this) {}

void TKelpTableFilter::Prepare(const std::string& text) {
  // A text is parsed once per change; one that reads the clock (GETDATE,
  // date literals) again each time, so it never works with a stale moment.
  if (preparedText_ == text && !parser_.ReadsClock()) return;
  preparedText_.reset();
  hasText_ = false;
  if (!text.empty()) {
    parser_.Parse(text);
    hasText_ = true;
  }
  preparedText_ = text;
}

void TKelpTableFilter::Forget(bool tableStaysLoaded) {
  preparedText_.reset();
  hasText_ = false;
  if (!tableStaysLoaded) lastPass_.reset();
}

// ---- the resolver ----

TFilterField TKelpTableFilter::FilterFieldByName(std::string_view name) {
  TField& f = table_.FieldByName(name);
  return {f.FieldName(), f.DataType(), f.Index(), f.IsBlob()};
}

std::string_view TKelpTableFilter::Keep(int fieldIndex, std::string text) {
  const auto i = std::size_t(fieldIndex);
  if (texts_.size() <= i) texts_.resize(i + 1);
  // A filter that reads the field twice in one test (S = S) still holds the
  // first text: the same value keeps its bytes where they are.
  if (texts_[i] != text) texts_[i] = std::move(text);
  return texts_[i];
}

std::string_view TKelpTableFilter::FilterFieldData(const TFilterField& field) {
  if (!buffer_) return {};
  TField& f = table_.Fields()[field.FieldNo];
  const std::size_t size = std::size_t(std::max(0, f.DataSize()));
  const char* slot = nullptr;
  if (f.Calculated()) {
    const uint8_t* p = buffer_ + table_.dataSize_ + f.Offset();
    if (!p[0]) return {};
    slot = reinterpret_cast<const char*>(p + 1);
  } else if (f.IsBlob()) {
    TOptimBlobStream* stream = table_.BlobSlot(buffer_, &f);
    if (!stream) return {};
    std::string_view bytes = stream->Bytes();
    if (f.DataType() != ftMemo && f.DataType() != ftFmtMemo) return bytes;
    return IsAscii(bytes) ? bytes : Keep(f.Index(), GbkToUtf8(bytes));
  } else {
    const int offset = table_.FieldOffset(f.FieldNo());
    if (offset < 0) return {};
    table_.DecodeDeferred(buffer_, f.FieldNo());
    slot = reinterpret_cast<const char*>(buffer_ + offset);
  }
  if (f.DataType() != ftString && f.DataType() != ftFixedChar) return {slot, size};
  // Texts are GBK in the record; ASCII reads the same in UTF-8.
  std::string_view gbk(slot, strnlen(slot, size));
  return IsAscii(gbk) ? gbk : Keep(f.Index(), GbkToUtf8(gbk));
}

// ---- record tests ----

bool TKelpTableFilter::NeedsWholeRecord() const {
  if (table_.OnFilterRecord || table_.RecordFilter) return true;
  for (const auto& f : table_.Fields())
    if (f->Calculated()) return true;
  return false;
}

bool TKelpTableFilter::Accepts() {
  bool accept = true;
  if (table_.OnFilterRecord) table_.OnFilterRecord(table_, accept);
  if (accept && table_.RecordFilter) accept = table_.RecordFilter(table_);
  if (accept && hasText_) accept = parser_.Evaluate(table_.FilterOptions());
  return accept;
}

std::vector<int> TKelpTableFilter::UsedFields() const {
  return hasText_ ? parser_.UsedFieldNumbers() : std::vector<int>{};
}

void TKelpTableFilter::ReadForTest(int32_t pos, TFieldBuffers* usedOnly) {
  table_.cursor_ = pos;
  if (usedOnly) {
    table_.tableIO_->ReadRecord(*usedOnly, table_.recordList_, pos);
    return;
  }
  table_.ReadRecordData(buffer_, pos);
  table_.GetCalcFields(buffer_);
}

// Field buffers over the filter buffer in which only the fields the parsed
// text reads are active, so the table I/O decodes nothing else.
std::unique_ptr<TFieldBuffers> TKelpTableFilter::UsedFieldBuffers() {
  std::vector<bool> used(table_.TableIO()->FieldDefs().size(), false);
  for (int index : UsedFields()) {
    TField& f = table_.Fields()[index];
    if (!f.Calculated() && f.FieldNo() > 0 && std::size_t(f.FieldNo()) <= used.size())
      used[std::size_t(f.FieldNo() - 1)] = true;
  }
  auto buffers = std::make_unique<TFieldBuffers>();
  table_.RecordToFieldBuffers(buffer_, *buffers, &used, TKelpTable::TBufferUse::Read);
  return buffers;
}

// ---- passes ----

TKelpIndexList TKelpTableFilter::Pass(bool atOpen) {
  Prepare(table_.Filter());
  // Nothing to test: every record stays, none needs reading.
  if (!hasText_ && !table_.OnFilterRecord && !table_.RecordFilter) return table_.recordList_;
  TKelpReadStamp stamp;
  const bool reusable = Reusable(stamp);
  TKelpIndexList kept;
  if (reusable && atOpen && TakeLastPass(stamp, kept)) return kept;
  lastPass_.reset();
  kept = Test();
  if (reusable) KeepLastPass(stamp, kept);
  return kept;
}

TKelpIndexList TKelpTableFilter::Test() {
  const TKelpIndexList& list = table_.recordList_;
  ScanState scan(*this, true);
  if (!scan.buffer) return list;
  TKelpIndexList kept;
  if (KeyTermsPass(kept)) return kept;
  const int32_t count = list.Count();
  // Only the text decides: its fields alone are decoded. Otherwise the whole
  // record and its calculated fields, for the handlers to look at.
  const bool whole = NeedsWholeRecord();
  std::unique_ptr<TFieldBuffers> buffers;
  if (whole) {
    buffers = std::make_unique<TFieldBuffers>();
    table_.RecordToFieldBuffers(buffer_, *buffers, nullptr, TKelpTable::TBufferUse::Read);
  } else {
    buffers = UsedFieldBuffers();
    if (DateRangePass(*buffers, kept) || TextKeyPass(*buffers, kept)) return kept;
  }
  table_.tableIO_->ReadRecords(*buffers, list, 0, count, [&](int32_t pos) {
    table_.cursor_ = pos;
    if (whole) table_.GetCalcFields(buffer_);
    if (Accepts()) kept.Add(list[pos]);
    if (table_.OnFilterProgress) table_.OnFilterProgress(table_, int(int64_t(pos) * 100 / count));
  });
  return kept;
}

int32_t TKelpTableFilter::Find(int32_t from, int step) {
  Prepare(table_.Filter());
  ScanState scan(*this, false);
  if (!scan.buffer) return -1;
  std::unique_ptr<TFieldBuffers> used;
  if (!NeedsWholeRecord()) used = UsedFieldBuffers();
  const int32_t count = table_.recordList_.Count();
  for (int32_t pos = from; pos >= 0 && pos < count; pos += step) {
    ReadForTest(pos, used.get());
    if (Accepts()) return pos;
  }
  return -1;
}

// "F = n" and OR chains of such terms on an integer field that leads an
// index: each n is looked up in that index and the records found are kept
// in the order of the dataset's list, exactly as the scan would keep them.
bool TKelpTableFilter::KeyTermsPass(TKelpIndexList& kept) {
  if (NeedsWholeRecord()) return false;
  TFilterField keyField;
  std::vector<int64_t> values;
  if (!hasText_ || !parser_.KeyTerms(keyField, values)) return false;
  TField& f = table_.Fields()[keyField.FieldNo];
  if (f.Calculated() || f.FieldNo() <= 0) return false;
  TKelpTableIO* io = table_.tableIO_;
  const int fieldNo = f.FieldNo() - 1;
  const auto& defs = io->FieldDefs();
  if (std::size_t(fieldNo) >= defs.size()) return false;
  const int indexNo = IndexLedBy(fieldNo, false);
  if (indexNo < 0) return false;
  const int fieldType = defs[std::size_t(fieldNo)].FieldType;
  uint8_t slot[8] = {};
  int size = 0;
  if (!PutIntegerKey(fieldType, 0, slot, size)) return false;
  TFieldBuffers key = OneFieldKey(fieldNo, slot, size);
  const TKelpIndexList& indexList = io->IndexList(indexNo + 1);
  const TKelpIndexList& list = table_.recordList_;
  std::vector<int32_t> positions;
  for (int64_t value : values) {
    if (!PutIntegerKey(fieldType, value, slot, size)) continue;
    int compare = -2;
    const int32_t first = io->SearchIndexBound(key, indexList, false, 1, compare, true, indexNo);
    if (compare != 0) continue;
    const int32_t last = io->SearchIndexBound(key, indexList, false, 1, compare, false, indexNo);
    for (int32_t p = first; p <= last; ++p) {
      const int32_t at = list.PosOfRecord(indexList[p].RecordNo);
      if (at >= 0) positions.push_back(at);
    }
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (int32_t at : positions) kept.Add(list[at]);
  return true;
}

// ---- the dataset's side ----

TKelpTableFilter& TKelpTable::FilterState() {
  if (!filter_) filter_ = std::make_unique<TKelpTableFilter>(*this);
  return *filter_;
}

void TKelpTable::SetFilterText(std::string text) { TDataSet::ChangeFilter(std::move(text), FilterOptions()); }

void TKelpTable::SetFilterOptions(TFilterOptions options) { TDataSet::ChangeFilter(Filter(), options); }

void TKelpTable::PrepareFilter(const std::string& text) { FilterState().Prepare(text); }

void TKelpTable::RefilterRecords() {
  TKelpIndexList shown = recordList_;
  const int cursor = cursor_;
  ScopeFailure restore([&] {
    recordList_ = std::move(shown);
    cursor_ = cursor;
  });
  DeactivateFilters();
  ActivateFilters();
}

void TKelpTable::SetFiltered(bool value) {
  if (!Active()) {
    TKDEDataSet::SetFiltered(value);
    return;
  }
  CheckBrowseMode();
  if (value != Filtered()) {
    if (value) ActivateFilters();
    else DeactivateFilters();
    TKDEDataSet::SetFiltered(value);
  }
  First();
}

void TKelpTable::ActivateFilters() {
  // The pass builds the new list aside: when it fails, the list stays.
  TKelpIndexList kept = FilterState().Pass(openingPass_);
  if (kept.Count() == recordList_.Count()) return;
  const int32_t recordNo = CursorRecordNo();
  recordList_ = std::move(kept);
  Reposition(recordNo);
}

void TKelpTable::DeactivateFilters() {
  const int32_t recordNo = CursorRecordNo();
  InitCurrentIndex();
  ReapplyRange();
  canModify_ = true;
  Reposition(recordNo);
}

void TKelpTable::ReloadVisibleList() {
  if (!Filtered()) {
    InitCurrentIndex();
    ReapplyRange();
    return;
  }
  TKelpIndexList shown = recordList_;
  const int cursor = cursor_;
  InitCurrentIndex();
  ReapplyRange();
  ScopeFailure restore([&] {
    recordList_ = std::move(shown);
    cursor_ = cursor;
  });
  ActivateFilters();
}

void TKelpTable::FilterAtOpen() {
  ScopeFailure showNothing([&] {
    recordList_.Clear();
    cursor_ = -1;
    ClearBuffers();
    DataEvent(deDataSetChange);
  });
  openingPass_ = true;
  ScopeExit done([&] { openingPass_ = false; });
  ActivateFilters();
}

bool TKelpTable::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  UpdateCursorPos();
  const int32_t count = recordList_.Count();
  const int step = goForward ? 1 : -1;
  int32_t from = restart ? (goForward ? 0 : count - 1) : cursor_ + step;
  const int32_t at = FilterState().Find(from, step);
  const bool found = at >= 0;
  if (found) cursor_ = at;
  // An empty list has no record to show again (reading one would fail).
  if (count > 0) Resync(rmExact | rmCenter, dcCursor);
  if (found) DoAfterScroll();
  return found;
}

}  // namespace quillo
