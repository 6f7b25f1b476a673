#pragma once
// What an order operation of the data module (CZFHInfo) did, so its callers
// report success only when something was stored.
namespace quillo {

enum class TOrderOutcome {
  None,         // another mode, or SHOW of an order that is not stored
  Busy,         // an order operation was already running: nothing done
  Shown,        // SHOW: the stored order is in the form
  StoredNew,    // a new order row with the form's lines
  Updated,      // the stored order with the same id took the form's address, remarks and state
  Merged,       // added to the unprinted order of the same buyer
  Replaced,     // the stored unpaid order was deleted and the form stored anew or merged
  Rewritten,    // MODI: the shown order rewritten from the form
  NotStored,    // the duplicate prompt said not to save; the form stays as it was
  ShownStored,  // the duplicate prompt said to go to the stored order: shown, nothing stored
  Deleted,      // DEL: the order and its lines are gone
  Refused,      // the database may not be written (ProgramState::DatabaseRefusal): told, nothing done
};

// Whether the outcome stored the form (a new, updated, merged, replaced or rewritten order).
constexpr bool OrderStored(TOrderOutcome outcome) {
  switch (outcome) {
    case TOrderOutcome::StoredNew:
    case TOrderOutcome::Updated:
    case TOrderOutcome::Merged:
    case TOrderOutcome::Replaced:
    case TOrderOutcome::Rewritten: return true;
    default: return false;
  }
}

}  // namespace quillo
