// rule_trace: runs the collection rules of a rules folder over a page file and
// shows what they do, for writing and checking rules (resources/rules/README.md).
//
//   rule_trace [--form] <page file> [<rules folder>]
//
// The page is tidied as the collection does (tabs kept for the order-head
// record, removed with --form), its rule set chosen among the sets of its page
// class, and every step shown: the value, the sizes of the split and match
// lists and what it handed over. Without --form the steps run as GetHtmlToDB
// runs them, into an order-head row whose fields are shown at the end; with
// --form as the order form's collection does (hand-overs only, no form).
// Exit status: 0 a set was chosen, 1 none was, 2 the arguments, the page or
// the rules could not be read.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "core/delivered/DeliveredRules.h"
#include "core/text/PageTidy.h"
#include "core/rules/RuleLabels.h"
#include "core/rules/RuleLint.h"
#include "core/schema/SchemaDataSet.h"
#include "core/schema/TableSchemas.h"
#include "dbengine/dataset/MemoryDataSet.h"
#include "integration/collection/OrderTableTarget.h"
#include "integration/collection/PageCapture.h"
#include "integration/collection/RecordingRuleTarget.h"
#include "integration/collection/RuleTables.h"
#include "platform/text/IntegerText.h"

namespace quillo {
namespace {

const char* KindName(TRuleHandOver::Kind kind) {
  switch (kind) {
    case TRuleHandOver::Kind::Value: return "value";
    case TRuleHandOver::Kind::List: return "list";
    case TRuleHandOver::Kind::All: return "labels";
    case TRuleHandOver::Kind::AllList: return "label columns";
  }
  return "";
}

std::string Shown(const std::string& text) { return "\"" + text + "\""; }

int Trace(const std::string& pagePath, const std::string& rulesFolder, bool form) {
  std::ifstream in(pagePath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", pagePath.c_str());
    return 2;
  }
  std::ostringstream raw;
  raw << in.rdbuf();
  const TRuleData rules = LoadRuleFolder(rulesFolder, DeliveredLintHooks());

  TRuleRun run;
  run.Page = ZLHTMLStr(raw.str(), form);
  const char pageClass = PageClassOf(run.Page);
  std::vector<TRuleSetRow> sets;
  for (const TRuleSetSource& s : rules.sets) {
    if (!s.row.PageLei.empty() && (s.row.PageLei[0] & ~0x20) == pageClass) sets.push_back(s.row);
  }
  std::stable_sort(sets.begin(), sets.end(), [](const TRuleSetRow& a, const TRuleSetRow& b) { return a.BH < b.BH; });
  std::printf("page class %c, %zu bytes tidied, %zu sets of its class\n", pageClass, run.Page.size(), sets.size());
  const std::string choice = ChooseRuleSet(sets, run.Page);
  if (choice.empty()) {
    std::printf("no rule set takes this text\n");
    return 1;
  }
  const int id = StrToInt(choice.substr(0, choice.find('#')));
  for (const TRuleSetRow& s : sets) {
    if (s.ID == id) {
      std::printf("set %d (%s), steps %d, source name %s\n", s.BH, s.PageName.c_str(), id,
                  Shown(choice.substr(choice.find('#') + 1)).c_str());
      break;
    }
  }
  std::vector<TRuleStep> steps;
  std::vector<std::string> names;
  for (const TRuleStepSetSource& set : rules.stepSets) {
    if (set.ID != id) continue;
    for (const TRuleStepSource& s : set.steps) {
      steps.push_back(s.step);
      names.push_back(s.name);
    }
  }

  TMemoryDataSet row;
  CreateDataSetLike(row, DeliveredTableSchema("fhm"));
  row.Append();
  TOrderTableRuleTarget table(row);
  TRecordingRuleTarget alone;
  TRuleTarget& target = form ? static_cast<TRuleTarget&>(alone) : table;
  const TRuleTrace trace = [&](const TRuleTraceEvent& e) {
    const TRuleStep& s = e.step;
    std::printf("step %zu %s [%s%s%s, VarNew %s]: value %s; split list %zu, match list %zu\n", e.stepIndex + 1,
                names[e.stepIndex].c_str(), s.RegExpRun.c_str(), s.RegExpOption.empty() ? "" : ", option ",
                s.RegExpOption.c_str(), Shown(s.VarNew).c_str(), Shown(e.run.Value).c_str(), e.run.SplitList.size(),
                e.run.MatchList.size());
    for (const TRuleHandOver& h : e.handOvers) {
      std::string values;
      for (const std::string& v : h.values) values += (values.empty() ? "" : ", ") + Shown(v);
      std::printf("  hands over %s %s: %s\n", KindName(h.kind), h.labels.c_str(), values.c_str());
    }
  };
  RunRuleSteps(steps, run, target, form ? TRuleDialect::OrderForm : TRuleDialect::OrderTable, trace);
  if (!form) {
    std::printf("order-head fields:\n");
    for (const TOrderTableLabel& l : kOrderTableLabels) {
      std::printf("  %s: %s\n", l.field, row.FieldByName(l.field).AsString().c_str());
    }
  }
  return 0;
}

}  // namespace
}  // namespace quillo

int main(int argc, char** argv) {
  int arg = 1;
  const bool form = argc > 1 && std::string(argv[1]) == "--form";
  if (form) ++arg;
  if (argc - arg < 1 || argc - arg > 2) {
    std::fprintf(stderr, "usage: %s [--form] <page file> [<rules folder>]\n", argv[0]);
    return 2;
  }
  try {
    return quillo::Trace(argv[arg], argc - arg == 2 ? argv[arg + 1] : quillo::DeliveredRulesFolder(), form);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
}
