/*
 * Wraps a parsed filter expression. Parse builds the node tree, Evaluate runs it through the
 * resolver under the given options, and UsedFieldNumbers lists the fields it reads. The resolver
 * is held by reference and must outlive the parser.
 */
#include "dbengine/FilterParser.h"

#include <algorithm>

#include "platform/DatabaseError.h"

namespace quillo {

TFilterParser::TFilterParser(TFilterFieldResolver& Resolver, filterdates::TFilterClock Clock)
    : Resolver(Resolver), Clock(std::move(Clock)) {}

void TFilterParser::Parse(std::string_view FilterText) { ParseText(FilterText); }

bool TFilterParser::Evaluate(TFilterOptions EvalOptions) {
  // Evaluating before a Parse that set Root raises a database error.
  if (!Root) DatabaseError("Filter expression incorrectly terminated");
  Options = EvalOptions;
  TExprEvalContext Context;
  Context.Resolver = &Resolver;
  Context.CaseInsensitive = EvalOptions.Contains(foCaseInsensitive);
  // Partial comparison is on unless foNoPartialCompare is set.
  Context.PartialCompare = !EvalOptions.Contains(foNoPartialCompare);
  return Root->Evaluate(Context).Bool;
}

std::vector<int> TFilterParser::UsedFieldNumbers() const {
  std::vector<int> Numbers;
  if (!Root) return Numbers;
  // Field numbers come out without duplicates, in the order their nodes appear in Nodes; the list
  // is empty before Parse.
  for (const auto& Node : Nodes.All())
    if (Node->Kind == TExprNodeKind::enField &&
        std::find(Numbers.begin(), Numbers.end(), Node->Field.FieldNo) == Numbers.end())
      Numbers.push_back(Node->Field.FieldNo);
  return Numbers;
}

TFilterField TFilterParser::FieldByName(std::string_view Name) {
  return Resolver.FilterFieldByName(Name);
}

// An injected clock takes priority, so evaluation can run at a fixed moment; otherwise the
// system's local time is used.
double TFilterParser::ParseMoment() { return Clock ? Clock() : filterdates::SystemLocalNow(); }

}  // namespace quillo
