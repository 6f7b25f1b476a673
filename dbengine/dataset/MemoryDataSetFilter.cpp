// The filter of the in-memory dataset: the engine's filter language over the
// stored records, OnFilterRecord, and FindRecord through the same test.
#include <algorithm>

#include "dbengine/dataset/MemoryDataSet.h"
#include "platform/text/TextCodec.h"

namespace quillo {

TFilterField TMemoryDataSet::Resolver::FilterFieldByName(std::string_view name) {
  TField& f = ds_.FieldByName(name);
  return {f.FieldName(), f.DataType(), f.Index(), f.IsBlob()};
}

std::string_view TMemoryDataSet::Resolver::FilterFieldData(const TFilterField& field) {
  TField& f = ds_.Fields()[field.FieldNo];
  const auto slot = static_cast<size_t>(std::max(0, f.DataSize()));
  if (f.Calculated()) {
    if (!buffer) return {};
    const uint8_t* p = buffer + ds_.dataSize_ + f.Offset();
    if (!p[0]) return {};
    return Native(f, reinterpret_cast<const char*>(p + 1), slot);
  }
  const auto def = static_cast<size_t>(f.FieldNo() - 1);
  const int blob = ds_.blobIndex_[def];
  if (blob >= 0) {
    const std::string& bytes = record->blobs[static_cast<size_t>(blob)];
    if (f.DataType() != ftMemo && f.DataType() != ftFmtMemo) return bytes;
    return Keep(f, GbkToUtf8(bytes));
  }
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
    record->texts[def] = GbkToUtf8(gbk.substr(0, gbk.find('\0')));
    record->textReady[def] = 1;
  }
  return record->texts[def];
}

// Texts are GBK inside the record and UTF-8 for the filter.
std::string_view TMemoryDataSet::Resolver::Native(TField& f, const char* p, size_t size) {
  if (f.DataType() != ftString && f.DataType() != ftFixedChar) return {p, size};
  std::string_view gbk(p, size);
  return Keep(f, GbkToUtf8(gbk.substr(0, gbk.find('\0'))));
}

// The text stays valid until the next record: one slot per field.
std::string_view TMemoryDataSet::Resolver::Keep(TField& f, std::string text) {
  const auto i = static_cast<size_t>(f.Index());
  if (texts_.size() <= i) texts_.resize(i + 1);
  // A filter that reads the field twice in one test (S = S) still holds the
  // first text: the same value keeps its bytes where they are.
  if (texts_[i] != text) texts_[i] = std::move(text);
  return texts_[i];
}

bool TMemoryDataSet::FilterActive() const { return Filtered() && (!Filter().empty() || OnFilterRecord); }

TMemoryDataSet::PreparedFilterPtr TMemoryDataSet::Prepared(const std::string& text) {
  for (const PreparedFilterPtr& p : {filter_, prepared_})
    if (p && p->text == text && !(p->parser && p->parser->ReadsClock())) return p;
  auto prepared = std::make_shared<PreparedFilter>();
  prepared->text = text;
  if (!text.empty()) {
    prepared->parser = std::make_unique<TFilterParser>(resolver_);
    prepared->parser->Parse(text);
    for (int n : prepared->parser->UsedFieldNumbers())
      if (Fields()[n].Calculated()) prepared->readsCalculated = true;
  }
  prepared_ = prepared;
  return prepared;
}

bool TMemoryDataSet::Accepts(const Record& record, PreparedFilter* filter) {
  TRecordBuffer buffer = TempBuffer();
  const bool needBuffer = (OnFilterRecord || (filter && filter->readsCalculated)) && buffer;
  if (needBuffer) {
    CopyToBuffer(record, buffer);
    GetCalcFields(buffer);
  }
  bool accept = true;
  if (OnFilterRecord && buffer) {
    TTempStateScope state(*this, dsFilter);
    OnFilterRecord(*this, accept);
  }
  if (accept && filter && filter->parser) {
    resolver_.record = &record;
    resolver_.buffer = needBuffer ? buffer : nullptr;
    accept = filter->parser->Evaluate(FilterOptions());
  }
  return accept;
}

std::vector<TMemoryDataSet::Record*> TMemoryDataSet::BuildView(bool filtered, PreparedFilter* filter) {
  std::vector<Record*> view;
  view.reserve(records_.size());
  const bool test = filtered && ((filter && filter->parser) || OnFilterRecord);
  for (const auto& r : records_)
    if (!test || Accepts(*r, filter)) view.push_back(r.get());
  if (Indexed()) SortView(view);  // else already in the order of records_
  return view;
}

void TMemoryDataSet::ApplyFilter(bool filtered) {
  const uint32_t current = CurrentId();
  PreparedFilterPtr prepared = filtered ? Prepared(Filter()) : nullptr;
  view_ = BuildView(filtered, prepared.get());
  filter_ = std::move(prepared);
  cursor_ = current ? ViewIndexOf(current) : -1;
}

void TMemoryDataSet::SetFilterText(std::string text) { TDataSet::ChangeFilter(std::move(text), FilterOptions()); }

void TMemoryDataSet::SetFilterOptions(TFilterOptions options) { TDataSet::ChangeFilter(Filter(), options); }

void TMemoryDataSet::PrepareFilter(const std::string& text) { Prepared(text); }

// The view is built aside, so one that fails leaves the records shown before.
void TMemoryDataSet::RefilterRecords() { ApplyFilter(true); }

void TMemoryDataSet::SetFiltered(bool value) {
  if (!Active()) {
    TDataSet::SetFiltered(value);
    return;
  }
  CheckBrowseMode();
  ApplyFilter(value);
  TDataSet::SetFiltered(value);
  First();
}

bool TMemoryDataSet::FindRecord(bool restart, bool goForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  const PreparedFilterPtr test = Prepared(Filter());
  UpdateCursorPos();
  const int n = static_cast<int>(view_.size());
  int i = restart ? (goForward ? 0 : n - 1) : (IsEmpty() ? n : cursor_ + (goForward ? 1 : -1));
  const int step = goForward ? 1 : -1;
  for (; i >= 0 && i < n; i += step) {
    if (Accepts(*view_[static_cast<size_t>(i)], test.get())) {
      cursor_ = i;
      Resync(rmExact | rmCenter, dcCursor);
      DoAfterScroll();
      return true;
    }
  }
  UpdateCursorPos();
  return false;
}

}  // namespace quillo
