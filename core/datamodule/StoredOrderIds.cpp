/*
 * Maps each order id, normalised by IdKey, to the BH values of the fhm rows whose SOrderID lists
 * it. Read builds the map in one pass and keeps it only when the table stamp is unchanged. Stored
 * extends it after a write, and any mismatch clears it through Forget.
 */
#include "core/datamodule/StoredOrderIds.h"

#include <algorithm>

#include "core/text/TextHelpers.h"

namespace quillo {
namespace {

// An id as the duplicate check compares it: trimmed, Latin letters in capitals.
std::string IdKey(std::string_view id) {
  std::string key = Trim(id);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return key;
}

template <typename Visit>
void EachId(std::string_view ids, Visit visit) {
  // Using start <= size makes the loop visit the segment after the last ";". Empty pieces are
  // skipped, so "a; ;B" yields A and B.
  for (std::size_t start = 0; start <= ids.size();) {
    std::size_t end = ids.find(';', start);
    if (end == std::string_view::npos) end = ids.size();
    if (std::string key = IdKey(ids.substr(start, end - start)); !key.empty()) visit(std::move(key));
    start = end + 1;
  }
}

}  // namespace

bool TStoredOrderIds::Current(const TKelpTable& fhm) const { return seen_.Holds(fhm); }

bool TStoredOrderIds::Read(TKelpTable& fhm) {
  Forget();
  TTableStamp before, after;
  if (!TTableStamp::Take(fhm, before)) return false;
  TField& bh = fhm.FieldByName("BH");
  TField& ids = fhm.FieldByName("SOrderID");
  const std::vector<TField*> fields{&bh, &ids};
  fhm.PeekRecords(1, fhm.RecordCount(), [&](int) { Add(bh.AsInteger(), ids.AsString()); }, &fields);
  // The pass ran under the caller's lock: nothing may have moved meanwhile.
  if (!TTableStamp::Take(fhm, after) || !(after == before) || !seen_.Keep(fhm)) {
    Forget();
    return false;
  }
  return true;
}

std::vector<int32_t> TStoredOrderIds::Holding(std::string_view ids) const {
  std::vector<int32_t> orders;
  EachId(ids, [&](const std::string& key) {
    if (auto found = byId_.find(key); found != byId_.end())
      orders.insert(orders.end(), found->second.begin(), found->second.end());
  });
  std::sort(orders.begin(), orders.end());
  // An order that lists several of the searched ids appears once, and results are in ascending BH
  // order.
  orders.erase(std::unique(orders.begin(), orders.end()), orders.end());
  return orders;
}

void TStoredOrderIds::Stored(const TKelpTable& fhm, int32_t bh, std::string_view ids, bool wasCurrent) {
  // An entry is added only when the map was current before the write and the table can still be
  // kept. Otherwise the map is cleared and must be read again.
  if (!wasCurrent || !seen_.Keep(fhm)) {
    Forget();
    return;
  }
  Add(bh, ids);
}

void TStoredOrderIds::Add(int32_t bh, std::string_view ids) {
  EachId(ids, [&](std::string key) {
    std::vector<int32_t>& orders = byId_[std::move(key)];
    // Checking only the last entry drops repeats from one row listing an id twice, as in "A;a".
    if (orders.empty() || orders.back() != bh) orders.push_back(bh);
  });
}

void TStoredOrderIds::Forget() {
  seen_.Drop();
  byId_.clear();
}

}  // namespace quillo
