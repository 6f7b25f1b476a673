#pragma once
// The order document of the STO upload: "[{'key':'value',...}]" with the 35
// keys in the service's order. Values are escaped for the single quotes
// (EscapeSingleQuoted), so a quote in a name cannot spoil the document.
#include <string>

#include "integration/courier/CourierAccount.h"

namespace quillo {

class TDataSet;

// The order at the row's cursor; the dates are taken from the clock, once
// for the send date and once more for the input date.
std::string STOOrderDocument(TDataSet& row, const TCourierAccount& account);

}  // namespace quillo
