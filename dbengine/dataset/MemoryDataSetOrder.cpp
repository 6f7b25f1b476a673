// The order of the in-memory dataset and the searches that use it.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "dbengine/dataset/MemoryDataSet.h"
#include "dbengine/dataset/internal/MemorySortKey.h"
#include "platform/text/Collation.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextCodec.h"

namespace quillo {

// Raises through Error at the first calculated field or field whose type CanSortOn refuses, before
// any state is touched.
std::vector<TField*> TMemoryDataSet::IndexFieldsOf(std::string_view names) const {
  std::vector<TField*> index;
  GetFieldList(index, names);
  for (TField* f : index)
    if (f->Calculated() || !CanSortOn(f->DataType())) Error("Cannot sort on field '" + f->FieldName() + "'");
  return index;
}

// Concatenates one AppendSortKey piece per index field in index order, so the first field decides
// and later ones only break its ties. Blob fields count as valueless when their text is empty;
// other fields take the null flag at data[def] and DataSize bytes of their slot.
std::string TMemoryDataSet::SortKeyOf(const Record& record) const {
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

// Equal sort keys fall back to the record id, giving a strict total order: records with equal keys
// keep a fixed order.
bool TMemoryDataSet::Before(const Record* a, const Record* b) const {
  const int c = a->sortKey.compare(b->sortKey);
  return c < 0 || (c == 0 && a->id < b->id);
}

void TMemoryDataSet::SortView(std::vector<Record*>& view) const {
  if (Indexed()) {
    std::sort(view.begin(), view.end(), [this](const Record* a, const Record* b) { return Before(a, b); });
    return;
  }
  // Without an index the view returns to the order of records_, each record's position there
  // looked up through this map.
  std::unordered_map<const Record*, size_t> place;
  place.reserve(records_.size());
  for (size_t i = 0; i < records_.size(); ++i) place[records_[i].get()] = i;
  std::sort(view.begin(), view.end(), [&](const Record* a, const Record* b) { return place[a] < place[b]; });
}

void TMemoryDataSet::SetIndexFieldNames(std::string names) {
  if (!Active()) {
    indexFieldNames_ = std::move(names);
    return;
  }
  CheckBrowseMode();
  std::vector<TField*> index = IndexFieldsOf(names);
  std::vector<std::string> keys;
  keys.reserve(records_.size());
  // All new keys are computed before any record is touched: if SortKeyOf throws, ScopeFailure
  // swaps the old index fields back and every record keeps its old sortKey.
  std::swap(indexFields_, index);
  {
    ScopeFailure restore([&] { std::swap(indexFields_, index); });
    for (const auto& r : records_) keys.push_back(Indexed() ? SortKeyOf(*r) : std::string());
  }
  for (size_t i = 0; i < records_.size(); ++i) records_[i]->sortKey = std::move(keys[i]);
  indexFieldNames_ = std::move(names);
  // The cursor follows the current record by id, not by position; -1 when there was none.
  const uint32_t current = CurrentId();
  SortView(view_);
  cursor_ = current ? ViewIndexOf(current) : -1;
  Resync(0);
}

// ---- searching ----

int TMemoryDataSet::SeekKey(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) {
  // -2 means this path cannot answer and Locate falls back to the generic scan; -1 means searched
  // and not found; otherwise an index into view_.
  if (options != 0 || !Indexed()) return -2;
  std::vector<TField*> keys;
  try {
    GetFieldList(keys, keyFields);
  } catch (const EDatabaseError&) {
    return -2;  // the scan raises it after its BeforeScroll, as for every dataset
  }
  // The key fields must be a leading run of the index fields in order (index A,B,C takes A, or A
  // then B, but not B alone): only then do matching records share a prefix of their sort keys.
  if (keys.empty() || keys.size() > indexFields_.size()) return -2;
  std::vector<Variant> values;
  if (keyValues.IsArray()) values = keyValues.Items();
  else values.push_back(keyValues);
  // Missing values are padded as Null, which matches only records without a value in that field.
  values.resize(keys.size(), Variant::Null());
  // The key bytes every record with equal values starts its sort key with.
  std::string prefix;
  try {
    for (size_t i = 0; i < keys.size(); ++i) {
      TField* f = keys[i];
      if (f != indexFields_[i]) return -2;
      const Variant& v = values[i];
      if (v.IsClear()) {
        // The same marker bytes AppendSortKey writes: '\0' for no value, '\1' before a value; the
        // trailing '\0' keeps 'ab' from matching a record holding 'abc'.
        prefix.push_back('\0');
      } else if (f->DataType() == ftString) {
        prefix.push_back('\1');
        prefix += CollationSortKey(v.ToString(), false);
        prefix.push_back('\0');
      } else if (f->DataType() == ftSmallint || f->DataType() == ftInteger || f->DataType() == ftWord ||
                 f->DataType() == ftAutoInc || f->DataType() == ftLargeint) {
        const double d = v.ToDouble();
        // Only whole numbers below 2^53 in magnitude convert exactly: 42.0 becomes int64 42 and
        // yields the same eight bytes AppendInteger wrote for any integer slot holding 42, while
        // 42.5 or NaN return -2.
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
  // view_ is ordered by sortKey when indexed, so lower_bound finds the first key not below the
  // prefix and the loop walks the run of keys beginning with it.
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
        match = GbkToUtf8(gbk.substr(0, gbk.find('\0'))) == values[i].ToString();
      }  // integers: equal sort keys are equal values
    }
    // The first match in view order, which among equal keys is the lowest id.
    if (match) return static_cast<int>(it - view_.begin());
  }
  return -1;
}

bool TMemoryDataSet::Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  const int at = SeekKey(keyFields, keyValues, options);
  if (at == -2) return TDataSet::Locate(keyFields, keyValues, options);
  // BeforeScroll fires even when nothing matches; the cursor then stays where it was.
  DoBeforeScroll();
  if (at < 0) return false;
  cursor_ = at;
  Resync(rmExact | rmCenter, dcCursor);
  DoAfterScroll();
  return true;
}

}  // namespace quillo
