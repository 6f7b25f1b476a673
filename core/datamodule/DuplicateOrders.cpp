/*
 * Decides how saving a collected order treats an order already stored with the same id. The
 * decision rests on the stored order's printed and shipped flags, its id list and the new state.
 * DecideAlone decides without asking, and DecideByAnswer maps the seller's answer to the prompt.
 * Neither touches data: the caller carries out the returned action.
 */
#include "core/datamodule/DuplicateOrders.h"

#include <algorithm>
#include <vector>

#include "core/text/TextHelpers.h"
#include "platform/text/SameText.h"

namespace quillo {
namespace {

// Splits on ";" and trims each piece, so "a; ;b;" yields {"a","b"} and an empty list yields
// nothing. The loop runs while start is at most the size, so a last piece without a ";" is still
// read.
std::vector<std::string> IdsOf(std::string_view list) {
  std::vector<std::string> ids;
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(';', start);
    if (end == std::string_view::npos) end = list.size();
    if (std::string id = Trim(list.substr(start, end - start)); !id.empty()) ids.push_back(std::move(id));
    start = end + 1;
  }
  return ids;
}

}  // namespace

bool IsClosedState(std::string_view state) {
  return state == "卖家已发货" || state == "交易成功" || state == "交易关闭";
}

bool OrderIdsShare(std::string_view stored, std::string_view window) {
  const std::vector<std::string> ours = IdsOf(window);
  for (const std::string& id : IdsOf(stored))
    if (std::any_of(ours.begin(), ours.end(), [&](const std::string& o) { return SameText(o, id); })) return true;
  return false;
}

TAppendDecision DecideAlone(const std::optional<TStoredOrder>& found, std::string_view newState) {
  const bool closed = IsClosedState(newState);
  if (!found) {
    // With no stored order, a non-blank state other than paid makes a new order; a blank or paid
    // state joins the buyer's order.
    if (!newState.empty() && newState != kStatePaid) return {TAppendAction::New, closed};
    return {TAppendAction::JoinBuyer, false};
  }
  const bool severalIds = found->OrderIds.find(';') != std::string::npos;
  // An order that is printed, shipped or holds several ids is only updated, and this branch never
  // marks it shipped.
  if (found->Printed || found->Shipped || severalIds) return {TAppendAction::Update, false};
  if (Trim(found->State) == kStateAwaitingPayment && newState == kStatePaid)
    return {TAppendAction::ReplaceUnpaid, false};
  return {TAppendAction::Update, closed};
}

TAppendDecision DecideByAnswer(const std::optional<TStoredOrder>& found, int answer, std::string_view newState) {
  const bool closed = IsClosedState(newState);
  switch (answer) {
    case 1: return {TAppendAction::New, closed};
    case 2: return {found ? TAppendAction::Update : TAppendAction::New, closed};
    // Answer 4 falls to Skip when the order has gone meanwhile; answer 3 and any unknown answer
    // also skip.
    case 4: return {found ? TAppendAction::Show : TAppendAction::Skip, false};
    default: return {TAppendAction::Skip, false};
  }
}

}  // namespace quillo
