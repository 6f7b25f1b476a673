#pragma once
// The grammar and type rules of the filter language, lowest precedence first:
//   expression     := and-expression { OR and-expression }
//   and-expression := not-expression { AND not-expression }
//   not-expression := NOT predicate | predicate
//   predicate      := additive [ (= <> < <= > >= LIKE) additive [ESCAPE 'c']
//                               | IN "(" expression { "," expression } ")" ]
//   additive       := term { (+ | -) term }
//   term           := primary { (* | /) primary }
//   primary        := function "(" [args] ")" | True | False | field | [field]
//                   | number | 'text' | "(" expression ")"
// Operand types are checked while the tree is built.
#include <string>
#include <string_view>

#include "dbengine/filter/FilterNodes.h"
#include "dbengine/filter/FilterTokens.h"

namespace quillo {

class TExprParserBase : public TSyntaxParserBase {
 public:
  // The function of a name (without regard to case), fcNone for other names.
  static TFunctionCode FunctionCode(std::string_view Name);
  // Whether the parsed tree depends on the moment of parsing (GETDATE, a date
  // or time literal), so that a later parse of the same text may differ.
  bool ReadsClock() const { return ReadClock; }
  // What the clock gave the tree, in parse order (GETDATE's moment, each
  // date or time literal's value): two parses of one text with the same
  // values built the same tree.
  const std::string& ClockValues() const { return ClockValueBytes; }

 protected:
  // Builds the tree of Text into Nodes/Root; raises EDatabaseError.
  void ParseText(std::string_view Text);

  virtual TExprNode* ParseOr();
  // The field called Name; raises when the dataset has none.
  virtual TFilterField FieldByName(std::string_view Name) = 0;
  // The moment GETDATE stands for and the year two-digit years are placed by.
  virtual double ParseMoment() = 0;
  virtual void CheckEnd();

  TExprNodes Nodes;
  TExprNode* Root = nullptr;
  TFilterOptions Options;

 private:
  TExprNode* ParseAnd();
  TExprNode* ParseNot();
  TExprNode* ParsePredicate();
  TExprNode* ParseAdditive();
  TExprNode* ParseTerm();
  TExprNode* ParsePrimary();
  TExprNode* ParseFunction(TFunctionCode Code);
  TExprNode* ParseNumber();
  TExprNode* NewTextConstant(std::string_view Value);
  TExprNode* NewOperator(TExprOperator Op, TFieldType Type, TExprNode* Left, TExprNode* Right);

  bool IsKeyword(std::string_view Word) const;
  void FindKeyTerms(TExprNode* OrChain);
  // A text constant that is a date-time literal facing a date-time operand
  // becomes a Date, Time or DateTime constant.
  bool ConvertLiteralFacing(TExprNode* Literal, const TExprNode* Other);
  void ConvertToDateTime(TExprNode* Literal);
  void NoteClockValue(const TExprNode* Constant);
  void CheckComparison(TExprOperator Op, TExprNode* Left, TExprNode* Right);
  TFieldType ArithmeticType(TExprOperator Op, TExprNode* Left, TExprNode* Right);
  TFieldType FunctionType(TFunctionCode Code, const std::vector<TExprNode*>& Args);

  int CurrentYear = 2000;
  double Moment = 0;
  bool ReadClock = false;
  std::string ClockValueBytes;
  int Nesting = 0;
};

}  // namespace quillo
