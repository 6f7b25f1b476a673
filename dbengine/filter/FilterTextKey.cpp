// The text term of a filter that an index on its field can answer.
#include "dbengine/filter/FilterParser.h"
#include "dbengine/filter/FilterTypeRules.h"

namespace quillo {
namespace {

bool IsTextFieldNode(const TExprNode* Node) {
  return Node->Kind == TExprNodeKind::enField && (Node->DataType == ftString || Node->DataType == ftFixedChar);
}

}  // namespace

bool TFilterParser::TextKeyTerm(TFilterField& Field, std::string& Text) const {
  if (!Root) return false;
  const bool Chain = Root->Kind == TExprNodeKind::enOperator && Root->Operator == opAND;
  for (const TExprNode* Term : Chain ? Root->Args : std::vector<TExprNode*>{Root}) {
    if (Term->Kind != TExprNodeKind::enOperator || Term->Operator != opEQ || !Term->Left || !Term->Right) continue;
    const TExprNode* FieldNode = Term->Left;
    const TExprNode* Constant = Term->Right;
    if (!IsTextFieldNode(FieldNode)) std::swap(FieldNode, Constant);
    // A constant with '*' may compare only its start: no single key holds that.
    if (!IsTextFieldNode(FieldNode) || Constant->Kind != TExprNodeKind::enConst ||
        !IsTextType(Constant->DataType) || Constant->PartialLength >= 0)
      continue;
    Field = FieldNode->Field;
    Text.assign(Constant->Value.Text);
    return true;
  }
  return false;
}

}  // namespace quillo
