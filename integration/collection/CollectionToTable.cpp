/*
 * Runs a text's rule set into a table's current record. Both the rule set and its steps come from
 * the held cache when one is passed, otherwise they are read from the rule tables.
 */
#include "integration/collection/CollectionToTable.h"

#include "core/text/PageTidy.h"
#include "integration/collection/OrderTableTarget.h"
#include "integration/collection/RuleTables.h"
#include "platform/text/IntegerText.h"

namespace quillo {

void GetHtmlToDB(TDataModule1& dm, TDataSet& table, std::string_view text, TRuleTableCache* cache,
                 const TRuleTrace& trace) {
  if (text.empty()) return;
  TRuleRun run;
  run.Page = ZLHTMLStr(text, false);
  const std::string choice = cache ? cache->GetMBH(dm, run.Page) : GetMBH(dm, run.Page);
  if (choice.empty()) return;
  const int id = StrToInt(choice.substr(0, choice.find('#')));
  std::vector<TRuleStep> read;
  // When there is no cache, read owns the steps for the whole run and the reference binds to it;
  // with a cache it binds to the cache's vector.
  const std::vector<TRuleStep>& steps = cache ? cache->Steps(dm, id) : (read = ReadRuleSteps(dm, id));
  TOrderTableRuleTarget target(table);
  RunRuleSteps(steps, run, target, TRuleDialect::OrderTable, trace);
}

}  // namespace quillo
