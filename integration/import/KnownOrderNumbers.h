#pragma once
// The marketplace order numbers already stored, taken once before an import
// from every order's SOrderID. A merged order holds several numbers joined
// by ";"; each counts whole, so 12 is not known because 812 is.
#include <string>
#include <string_view>
#include <unordered_set>

namespace quillo {

class TDataSet;

class TKnownOrderNumbers {
 public:
  // Reads SOrderID of every row of orders (an open fhm table), in one pass.
  void Build(TDataSet& orders);
  // Adds the numbers of one SOrderID text: trimmed and split at ";", every
  // piece before a ";" and a non-empty last piece.
  void AddIds(std::string_view ids);
  bool Contains(std::string_view id) const { return ids_.count(std::string(id)) > 0; }
  void Clear() { ids_.clear(); }
  std::size_t Size() const { return ids_.size(); }

 private:
  std::unordered_set<std::string> ids_;
};

// Whether the ";"-separated ids hold id as one of their pieces.
bool IdListContains(std::string_view ids, std::string_view id);

}  // namespace quillo
