/*
 * Gathers every stored order number into a set in one pass over SOrderID, splitting merged values
 * at ";". A separate function tests one ";" list for a single whole number without building a set.
 */
#include "integration/import/KnownOrderNumbers.h"

#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/text/TextBlanks.h"

namespace quillo {

void TKnownOrderNumbers::Build(TDataSet& orders) {
  ids_.clear();
  TField& field = orders.FieldByName("SOrderID");
  for (orders.First(); !orders.Eof(); orders.Next()) AddIds(field.AsString());
}

void TKnownOrderNumbers::AddIds(std::string_view ids) {
  std::string_view rest = TrimBlanks(ids);
  while (true) {
    const std::size_t semi = rest.find(';');
    if (semi == std::string_view::npos) break;
    ids_.emplace(rest.substr(0, semi));
    rest.remove_prefix(semi + 1);
  }
  if (!rest.empty()) ids_.emplace(rest);
}

bool IdListContains(std::string_view ids, std::string_view id) {
  while (true) {
    const std::size_t semi = ids.find(';');
    // On the last pass semi is npos, so the rest of ids is compared; each trimmed piece must equal
    // id whole, so "812" never matches "12".
    if (TrimBlanks(ids.substr(0, semi)) == id) return true;
    if (semi == std::string_view::npos) return false;
    ids.remove_prefix(semi + 1);
  }
}

}  // namespace quillo
