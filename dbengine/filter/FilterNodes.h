#pragma once
// The tree of a parsed filter. Every node of one parse lives in the parser's
// node pool (TExprNodes) and dies with the next parse; the tree itself holds
// plain pointers. Chains of AND or OR are one node with all their operands, so
// neither evaluating nor freeing a long chain recurses along it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/filter/FilterFieldResolver.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldType.h"

namespace quillo {

enum class TExprNodeKind : uint8_t { enField = 0, enConst = 1, enFunc = 2, enOperator = 3 };

enum TExprOperator : uint8_t {
  opNone = 0,
  opEQ = 3,
  opNE = 4,
  opGT = 5,
  opLT = 6,
  opGE = 7,
  opLE = 8,
  opNOT = 9,
  opAND = 10,
  opOR = 11,
  opADD = 12,
  opSUB = 13,
  opMUL = 14,
  opDIV = 15,
  opLIKE = 17,
  opIN = 18,
};

enum TFunctionCode : uint8_t {
  fcNone = 0,
  fcUPPER = 1,
  fcLOWER = 2,
  fcSUBSTRING = 3,
  fcTRIM = 4,
  fcTRIMLEFT = 5,
  fcTRIMRIGHT = 6,
  fcYEAR = 7,
  fcMONTH = 8,
  fcDAY = 9,
  fcHOUR = 10,
  fcMINUTE = 11,
  fcSECOND = 12,
  fcGETDATE = 13,
};

// A node's value; which member holds it follows from the node's data type:
// integer types, Date (day number) and Time (ms of the day) in Int; Float,
// Currency and DateTime (ms) in Float; texts in Text; Boolean in Bool.
struct TExprValue {
  int64_t Int = 0;
  double Float = 0;
  std::string_view Text;
  bool Bool = false;
};

struct TExprEvalContext {
  TFilterFieldResolver* Resolver = nullptr;
  bool CaseInsensitive = false;
  bool PartialCompare = true;
};

class TExprNode {
 public:
  TExprNodeKind Kind = TExprNodeKind::enConst;
  TFieldType DataType = ftUnknown;
  TExprOperator Operator = opNone;
  TFunctionCode FunctionCode = fcNone;
  TExprNode* Left = nullptr;
  TExprNode* Right = nullptr;
  // Function arguments, IN items, or the operands of an AND or OR chain.
  std::vector<TExprNode*> Args;
  TFilterField Field;
  // Text constants: characters before the first '*', or -1 when there is none.
  int PartialLength = -1;
  // LIKE with an ESCAPE clause: its escape character; 0 for none.
  char32_t LikeEscape = 0;
  // Height of the subtree; bounded so that evaluating it cannot exhaust the stack.
  int Depth = 1;
  // An OR chain whose every operand is "integer field = integer constant" on
  // one field: that field's node and the sorted constants, so a record is
  // tested by one lookup instead of one comparison per term.
  TExprNode* KeyField = nullptr;
  std::vector<int64_t> KeyValues;
  // Storage of a text constant or of a text computed per record.
  std::string TextStore;
  TExprValue Value;

  // The node's value for the record under test (constants: their value).
  const TExprValue& Evaluate(const TExprEvalContext& Context);

 private:
  void Compute(const TExprEvalContext& Context);
  void CallFunction(const TExprEvalContext& Context);
  void ReadField(const TExprEvalContext& Context);
};

class TExprNodes {
 public:
  TExprNode* NewNode(TExprNodeKind Kind, TFieldType DataType) {
    Nodes.push_back(std::make_unique<TExprNode>());
    TExprNode* Node = Nodes.back().get();
    Node->Kind = Kind;
    Node->DataType = DataType;
    return Node;
  }
  void Clear() { Nodes.clear(); }
  const std::vector<std::unique_ptr<TExprNode>>& All() const { return Nodes; }

 private:
  std::vector<std::unique_ptr<TExprNode>> Nodes;
};

}  // namespace quillo
