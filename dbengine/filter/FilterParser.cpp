#include "dbengine/filter/FilterParser.h"

#include <algorithm>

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

TFilterField TFilterParser::FieldByName(std::string_view Name) {
  return Resolver.FilterFieldByName(Name);
}

double TFilterParser::ParseMoment() { return filterdates::NowStamp(); }

}  // namespace quillo
