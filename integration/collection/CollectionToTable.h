#pragma once
// Collection into an order-head record (GetHtmlToDB): a text, tidied with its
// tabs kept, chooses a rule set once (no second try with the other marker
// pair) and the set's steps run in the table dialect into the table's
// current record. Nothing is shown and nothing posted.
#include <string_view>

#include "integration/collection/RuleRun.h"

namespace quillo {

class TDataModule1;
class TDataSet;
class TRuleTableCache;

// No text, or no set for it, leaves the record as it was. Errors of the
// rules and of the fields reach the caller, the record still being edited.
// With a cache the sets and steps come from it, else from the rule tables.
void GetHtmlToDB(TDataModule1& dm, TDataSet& table, std::string_view text, TRuleTableCache* cache = nullptr,
                 const TRuleTrace& trace = {});

}  // namespace quillo
