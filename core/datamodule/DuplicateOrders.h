#pragma once
// How a save of a collected order (CZFHInfo "APPE") treats an order that is
// already stored: the stored order with one of the form's order ids, the
// order state the marketplace reports, and the seller's answer when asked.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillo {

inline constexpr std::string_view kStateAwaitingPayment = "等待买家付款";
inline constexpr std::string_view kStatePaid = "买家已付款";

// The stored order found by the form's order id.
struct TStoredOrder {
  int32_t BH = 0;
  bool Printed = false;   // YDY
  bool Shipped = false;   // YFH
  std::string OrderIds;   // SOrderID, ids joined by ";"
  std::string State;      // SZT
};

enum class TAppendAction {
  New,            // a new order
  Update,         // the found order takes the form's address block and state
  ReplaceUnpaid,  // the found order goes; the form joins the buyer's order or is stored anew
  JoinBuyer,      // into the buyer's unprinted, unshipped order, else a new order
  Skip,           // nothing stored; the form stays
  Show,           // nothing stored; the found order is shown
};

struct TAppendDecision {
  TAppendAction action;
  bool markShipped;  // YFH := true on the order written
};

// "卖家已发货", "交易成功" and "交易关闭": the order left the seller.
bool IsClosedState(std::string_view state);

// Whether two ";"-separated id lists share an id; ids are trimmed, blank ones
// count for nothing, Latin letters compare without case.
bool OrderIdsShare(std::string_view stored, std::string_view window);

// Without asking. found is the stored order with the form's id (none when the
// form's id is blank); newState the form's trimmed state.
TAppendDecision DecideAlone(const std::optional<TStoredOrder>& found, std::string_view newState);

// After the duplicate prompt's answer (1 new, 2 overwrite, 3 do not save, 4
// go to the stored order); found is the order looked up again after the
// prompt (none when it went meanwhile: it can be neither overwritten nor shown).
TAppendDecision DecideByAnswer(const std::optional<TStoredOrder>& found, int answer, std::string_view newState);

}  // namespace quillo
