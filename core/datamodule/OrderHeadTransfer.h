#pragma once
// The order head between the main window's order form and a row of fhm:
// which control holds which field, and how each transfer moves it. The row
// is the caller's, positioned (and in edit or insert state for the writes).
#include "core/state/MainFormState.h"
#include "platform/data/DataSet.h"

namespace quillo {

// Every field into its control: texts as text, the pickers the date (or the
// date and time), FKBox the item equal to the stored kind (or none).
void ShowOrderHead(TDataSet& row, TMainFormState& form);

// Raises the platform's conversion error when a numeric edit that a whole
// write stores holds a text that is no number; run it before anything is
// changed, so a failing save changes nothing.
void CheckOrderNumbers(const TMainFormState& form);

// The whole order (a new order, or the shown one rewritten): an empty
// numeric edit stores 0 (stored fields have no null); the courier and the waybill number only over
// a blank stored one; goodsTotal (the line grid's JE sum) as the sales
// amount, or JEEdit read as a number when that sum is 0.
void WriteWholeOrder(TDataSet& row, const TMainFormState& form, double goodsTotal);

// The receiver's address block, dates, colour, payment date, state and the
// seller memo, into the stored order with the same order id.
void WriteUpdatedOrder(TDataSet& row, const TMainFormState& form);

// Into another order of the same buyer: pieces, freight and the whole-order
// discount added, goods, buyer message and seller memo appended, the order
// id joined with ";", goodsTotal added to the sales amount.
void WriteMergedOrder(TDataSet& row, const TMainFormState& form, double goodsTotal);

}  // namespace quillo
