#pragma once
// The small marks both order runs (batch collection and the download of paid
// orders) read off a marketplace list page: the pattern of the customer-service
// name in the seller memo, the seller's flag colour, and the order id a refund
// of one of its items points at.
#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// The expression that finds (keepMarkers false) or covers (true) the
// customer-service name between the start and end texts of a seller memo.
// The markers match only themselves; either may be empty.
std::string MarkerPattern(std::string_view start, std::string_view end, bool keepMarkers);

// The download window's name for the same pattern.
inline std::string GetCJKF(std::string_view prefix, std::string_view suffix, bool inclusive) {
  return MarkerPattern(prefix, suffix, inclusive);
}

// Which list the flag number comes from: the sold-items list gives the
// flag picture's background offset ("140"), the distributor list the memo
// icon's number ("2").
enum class TFlagSource { SoldItems, Distributor };

// The flag colour text for the order form ("红", "黄", ...); empty for a
// number outside the table. The number is trimmed first.
std::string FlagColour(std::string_view number, TFlagSource source);

// The id a refund id turns into when its 11th and 12th characters, read as a
// two-digit number, are counted down by one; characters after the 16th are
// dropped. Nothing when the id is shorter than 12 characters, the two are not
// digits, or they are already "00".
std::optional<std::string> GetOrdID(std::string_view refundId);

// The customer-service name and the memo without the marked parts.
struct TServiceName {
  std::string Name;
  std::string Memo;
};

// The service-name step of both runs: the name is the first match of the
// finding pattern in the trimmed memo, cut to the order table's 32 bytes
// at a character boundary; the memo is the trimmed memo with every covered
// part removed.
TServiceName SplitServiceName(std::string_view memo, std::string_view start, std::string_view end);

}  // namespace quillo
