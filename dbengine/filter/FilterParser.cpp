#include "dbengine/filter/FilterParser.h"

#include <algorithm>
#include <limits>

#include "dbengine/filter/FilterTypeRules.h"

namespace quillo {

TFilterParser::TFilterParser(TFilterFieldResolver& Resolver) : Resolver(Resolver) {}

void TFilterParser::Parse(std::string_view FilterText) { ParseText(FilterText); }

bool TFilterParser::Evaluate(TFilterOptions EvalOptions) {
  if (!Root) return true;  // nothing parsed: no filter
  Options = EvalOptions;
  TExprEvalContext Context;
  Context.Resolver = &Resolver;
  Context.CaseInsensitive = (EvalOptions & foCaseInsensitive) != 0;
  Context.PartialCompare = (EvalOptions & foNoPartialCompare) == 0;
  return Root->Evaluate(Context).Bool;
}

std::vector<int> TFilterParser::UsedFieldNumbers() const {
  std::vector<int> Numbers;
  if (!Root) return Numbers;
  for (const auto& Node : Nodes.All())
    if (Node->Kind == TExprNodeKind::enField &&
        std::find(Numbers.begin(), Numbers.end(), Node->Field.FieldNo) == Numbers.end())
      Numbers.push_back(Node->Field.FieldNo);
  return Numbers;
}

bool TFilterParser::KeyTerms(TFilterField& Field, std::vector<int64_t>& Values) const {
  if (!Root) return false;
  if (Root->KeyField) {
    Field = Root->KeyField->Field;
    Values = Root->KeyValues;
    return true;
  }
  if (Root->Kind != TExprNodeKind::enOperator || Root->Operator != opEQ) return false;
  const TExprNode* FieldNode = Root->Left;
  const TExprNode* Constant = Root->Right;
  if (FieldNode->Kind != TExprNodeKind::enField) std::swap(FieldNode, Constant);
  if (FieldNode->Kind != TExprNodeKind::enField || !IsNumericType(FieldNode->DataType) ||
      IsFloatType(FieldNode->DataType) || Constant->Kind != TExprNodeKind::enConst ||
      Constant->DataType != ftInteger)
    return false;
  Field = FieldNode->Field;
  Values = {Constant->Value.Int};
  return true;
}

namespace {
// The days a Date or DateTime field's value may hold to pass "Term"; false
// when Term is no comparison of such a field (of FieldNo, unless -1) with a
// date constant.
bool DayRangeOfTerm(const TExprNode* Term, int FieldNo, TFilterField& Field, int64_t& First, int64_t& Last) {
  if (Term->Kind != TExprNodeKind::enOperator || !Term->Left || !Term->Right) return false;
  TExprOperator Op = Term->Operator;
  const TExprNode* FieldNode = Term->Left;
  const TExprNode* Constant = Term->Right;
  if (FieldNode->Kind != TExprNodeKind::enField) {
    std::swap(FieldNode, Constant);
    // "constant op field" reads as "field op' constant".
    switch (Op) {
      case opLT: Op = opGT; break;
      case opLE: Op = opGE; break;
      case opGT: Op = opLT; break;
      case opGE: Op = opLE; break;
      default: break;
    }
  }
  const bool DateTimeField = FieldNode->DataType == ftDateTime;
  if (FieldNode->Kind != TExprNodeKind::enField || (FieldNode->DataType != ftDate && !DateTimeField) ||
      Constant->Kind != TExprNodeKind::enConst || (FieldNo >= 0 && FieldNode->Field.FieldNo != FieldNo))
    return false;
  // A Date compares with a date-time's day, exactly as the evaluation does.
  int64_t Day = 0;
  if (Constant->DataType == ftDate) Day = Constant->Value.Int;
  else if (Constant->DataType == ftDateTime) Day = filterdates::StampDay(Constant->Value.Float);
  else return false;
  // A date-time field compares to the millisecond, equal within a second:
  // its bounds take a day more on each side, so they hold every value that
  // may pass whatever the time of day.
  const int64_t Slack = DateTimeField ? 1 : 0;
  switch (Op) {
    case opEQ: First = std::max(First, Day - Slack), Last = std::min(Last, Day + Slack); break;
    case opGE: First = std::max(First, Day - Slack); break;
    case opGT: First = std::max(First, Day + 1 - Slack); break;
    case opLE: Last = std::min(Last, Day + Slack); break;
    case opLT: Last = std::min(Last, Day - 1 + Slack); break;
    default: return false;
  }
  Field = FieldNode->Field;
  return true;
}
}  // namespace

bool TFilterParser::DateBounds(TFilterField& Field, int64_t& FirstDay, int64_t& LastDay) const {
  if (!Root) return false;
  FirstDay = std::numeric_limits<int64_t>::min() / 2;
  LastDay = std::numeric_limits<int64_t>::max() / 2;
  int FieldNo = -1;
  bool Found = false;
  // The terms of the AND chain, and of the AND chains within it: a bracketed
  // pair of bounds ("(D >= x AND D <= y) AND ...") bounds the whole as well.
  std::vector<const TExprNode*> Terms{Root};
  while (!Terms.empty()) {
    const TExprNode* Term = Terms.back();
    Terms.pop_back();
    if (Term->Kind == TExprNodeKind::enOperator && Term->Operator == opAND && !Term->Args.empty()) {
      Terms.insert(Terms.end(), Term->Args.begin(), Term->Args.end());
      continue;
    }
    if (!DayRangeOfTerm(Term, FieldNo, Field, FirstDay, LastDay)) continue;
    FieldNo = Field.FieldNo;
    Found = true;
  }
  return Found;
}

TFilterField TFilterParser::FieldByName(std::string_view Name) {
  return Resolver.FilterFieldByName(Name);
}

double TFilterParser::ParseMoment() { return filterdates::NowStamp(); }

}  // namespace quillo
