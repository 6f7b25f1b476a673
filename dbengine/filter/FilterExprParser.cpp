/*
 * Turns filter text into a typed expression tree in the node pool, checking operand types as each
 * node is built. ParseText resets the per-parse state, reads the clock once and descends ParseOr,
 * ParseAnd, ParseNot, ParsePredicate, ParseAdditive, ParseTerm and ParsePrimary; each method
 * starts at its first unconsumed token and stops at the first token after its construct. A text
 * literal becomes a Date, Time or DateTime constant only when it faces a date-time operand, and
 * each clock-dependent constant is appended to ClockValueBytes. Nesting bounds the ParseOr calls
 * active at once and each node's Depth bounds tree height; going past either raises "too complex".
 */
#include "dbengine/filter/FilterExprParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "dbengine/filter/FilterDateLiterals.h"
#include "dbengine/filter/FilterDateTime.h"
#include "dbengine/filter/FilterTypeRules.h"
#include "platform/text/Collation.h"
#include "platform/files/DatabaseError.h"
#include "platform/text/DateTime.h"
#include "platform/text/NumberText.h"
#include "platform/text/SameText.h"
#include "platform/text/ScopeExit.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

// Bounds that keep parsing (parentheses) and evaluating (tree height) well
// inside the stack; chains of AND, OR, + and the like do not count towards the
// parenthesis bound, and AND/OR chains add only one level to the height.
constexpr int MaxParenthesisNesting = 256;
constexpr int MaxTreeDepth = 2048;


// Both helpers are marked noreturn on the understanding that DatabaseError raises, so callers can
// end a non-void method with them.
[[noreturn]] void TypeMismatch() { DatabaseError("Type mismatch in expression"); }
[[noreturn]] void TooComplex() { DatabaseError("Filter expression too complex"); }

bool IsTextConstant(const TExprNode* Node) {
  return Node->Kind == TExprNodeKind::enConst && IsTextType(Node->DataType);
}

// Null children are skipped, so NOT (with Right null) sits one level above its operand; children
// of height 3 and 5 give 6, and any height above 2048 raises.
void SetDepth(TExprNode* Node, std::initializer_list<const TExprNode*> Children) {
  int Depth = 0;
  for (const TExprNode* Child : Children)
    if (Child) Depth = std::max(Depth, Child->Depth);
  Node->Depth = Depth + 1;
  if (Node->Depth > MaxTreeDepth) TooComplex();
}

// Counts Left as well as Args because an IN node keeps its tested operand in Left. An AND chain of
// 1000 operands of height 2 gets height 3, which is why chains add only one level.
void SetDepthFromArgs(TExprNode* Node) {
  int Depth = 0;
  for (const TExprNode* Child : Node->Args) Depth = std::max(Depth, Child->Depth);
  if (Node->Left) Depth = std::max(Depth, Node->Left->Depth);
  Node->Depth = Depth + 1;
  if (Node->Depth > MaxTreeDepth) TooComplex();
}

}  // namespace

// A linear, case-insensitive scan of the table, so "year" and "Year" both give fcYEAR.
TFunctionCode TExprParserBase::FunctionCode(std::string_view Name) {
  struct TFunctionName {
    std::string_view Name;
    TFunctionCode Code;
  };
  static constexpr TFunctionName Functions[] = {
      {"UPPER", fcUPPER},         {"LOWER", fcLOWER},   {"SUBSTRING", fcSUBSTRING},
      {"TRIM", fcTRIM},           {"TRIMLEFT", fcTRIMLEFT}, {"TRIMRIGHT", fcTRIMRIGHT},
      {"YEAR", fcYEAR},           {"MONTH", fcMONTH},   {"DAY", fcDAY},
      {"HOUR", fcHOUR},           {"MINUTE", fcMINUTE}, {"SECOND", fcSECOND},
      {"GETDATE", fcGETDATE}};
  for (const TFunctionName& F : Functions)
    if (SameText(Name, F.Name)) return F.Code;
  return fcNone;
}

// The clock is read once per parse, so GETDATE and the placing of two-digit years use one instant
// throughout the text.
void TExprParserBase::ParseText(std::string_view NewText) {
  Nodes.Clear();
  Root = nullptr;
  Moment = ParseMoment();
  CurrentYear = filterdates::DecodeDayNumber(filterdates::StampDay(Moment)).Year;
  ReadClock = false;
  ClockValueBytes.clear();
  Nesting = 0;
  // The guard empties the pool; Root stays null until every check has passed, so a raised error
  // leaves no tree behind.
  ScopeFailure clear([&] { Nodes.Clear(); });
  SetText(NewText);
  // Primes the first token.
  NextToken();
  TExprNode* Tree = ParseOr();
  CheckEnd();
  // Only a Boolean expression can decide whether a record is shown.
  if (Tree->DataType != ftBoolean) TypeMismatch();
  Root = Tree;
}

void TExprParserBase::CheckEnd() {
  if (Token != TExprToken::etEnd) DatabaseError("Filter expression incorrectly terminated");
}

bool TExprParserBase::IsKeyword(std::string_view Word) const {
  return Token == TExprToken::etSymbol && SameText(TokenText, Word);
}

TExprNode* TExprParserBase::ParseOr() {
  // Every "(", IN item and function argument re-enters here, so 257 nested parentheses raise. The
  // count is only decremented on a normal return and is reset by ParseText.
  if (++Nesting > MaxParenthesisNesting) TooComplex();
  TExprNode* First = ParseAnd();
  TExprNode* Result = First;
  // A single operand is returned unwrapped; otherwise all operands go into one node, so "a OR b OR
  // c" is one node with three Args rather than nested pairs.
  if (IsKeyword("OR")) {
    Result = Nodes.NewNode(TExprNodeKind::enOperator, ftBoolean);
    Result->Operator = opOR;
    Result->Args.push_back(First);
    while (IsKeyword("OR")) {
      NextToken();
      Result->Args.push_back(ParseAnd());
    }
    for (const TExprNode* Operand : Result->Args)
      if (Operand->DataType != ftBoolean) TypeMismatch();
    SetDepthFromArgs(Result);
    FindKeyTerms(Result);
  }
  --Nesting;
  return Result;
}

// Leaves KeyField null as soon as one term is not "integer field = integer constant" on the same
// field. For "ID = 3 OR 1 = ID OR ID = 3", KeyField is ID and KeyValues is {1, 3}.
void TExprParserBase::FindKeyTerms(TExprNode* OrChain) {
  auto IsIntegerField = [](const TExprNode* Node) {
    return Node->Kind == TExprNodeKind::enField && IsNumericType(Node->DataType) &&
           !IsFloatType(Node->DataType);
  };
  auto IsIntegerConstant = [](const TExprNode* Node) {
    return Node->Kind == TExprNodeKind::enConst && Node->DataType == ftInteger;
  };
  TExprNode* Field = nullptr;
  std::vector<int64_t> Values;
  for (TExprNode* Term : OrChain->Args) {
    if (Term->Kind != TExprNodeKind::enOperator || Term->Operator != opEQ) return;
    TExprNode* TermField = Term->Left;
    TExprNode* Constant = Term->Right;
    // The swap lets "constant = field" match as well.
    if (!IsIntegerField(TermField)) std::swap(TermField, Constant);
    if (!IsIntegerField(TermField) || !IsIntegerConstant(Constant)) return;
    // Compared by FieldNo because each mention of a field name gets its own node.
    if (Field && Field->Field.FieldNo != TermField->Field.FieldNo) return;
    Field = TermField;
    Values.push_back(Constant->Value.Int);
  }
  // Sorting and removing duplicates turns {3, 1, 3} into {1, 3}.
  std::sort(Values.begin(), Values.end());
  Values.erase(std::unique(Values.begin(), Values.end()), Values.end());
  OrChain->KeyField = Field;
  OrChain->KeyValues = std::move(Values);
}

// Builds AND chains the same way as OR chains, but neither counts nesting nor looks for key terms.
TExprNode* TExprParserBase::ParseAnd() {
  TExprNode* First = ParseNot();
  if (!IsKeyword("AND")) return First;
  TExprNode* Result = Nodes.NewNode(TExprNodeKind::enOperator, ftBoolean);
  Result->Operator = opAND;
  Result->Args.push_back(First);
  while (IsKeyword("AND")) {
    NextToken();
    Result->Args.push_back(ParseNot());
  }
  for (const TExprNode* Operand : Result->Args)
    if (Operand->DataType != ftBoolean) TypeMismatch();
  SetDepthFromArgs(Result);
  return Result;
}

// NOT takes a predicate, not another NOT, so "NOT NOT x" raises in ParsePrimary, which rejects the
// keyword NOT.
TExprNode* TExprParserBase::ParseNot() {
  if (!IsKeyword("NOT")) return ParsePredicate();
  NextToken();
  TExprNode* Operand = ParsePredicate();
  if (Operand->DataType != ftBoolean) TypeMismatch();
  return NewOperator(opNOT, ftBoolean, Operand, nullptr);
}

// At most one comparison is read, so in "a = b = c" the second "=" is left for CheckEnd or the
// caller to reject.
TExprNode* TExprParserBase::ParsePredicate() {
  TExprNode* Left = ParseAdditive();
  TExprOperator Op = opNone;
  switch (Token) {
    case TExprToken::etEQ: Op = opEQ; break;
    case TExprToken::etNE: Op = opNE; break;
    case TExprToken::etLT: Op = opLT; break;
    case TExprToken::etLE: Op = opLE; break;
    case TExprToken::etGT: Op = opGT; break;
    case TExprToken::etGE: Op = opGE; break;
    case TExprToken::etLIKE: Op = opLIKE; break;
    case TExprToken::etIN: Op = opIN; break;
    default: return Left;
  }
  NextToken();
  // Each item is a full expression; a text item facing a date-time Left is converted first. All
  // items must share Left's type group, and the group Other is never allowed.
  if (Op == opIN) {
    if (Token != TExprToken::etLParen) DatabaseError("'(' expected but " + TokenDisplay() + " found");
    NextToken();
    if (Token == TExprToken::etRParen) DatabaseError("IN predicate list may not be empty");
    TExprNode* Node = Nodes.NewNode(TExprNodeKind::enOperator, ftBoolean);
    Node->Operator = opIN;
    Node->Left = Left;
    const TExprTypeGroup Group = TypeGroupOf(Left->DataType);
    for (;;) {
      TExprNode* Item = ParseOr();
      ConvertLiteralFacing(Item, Left);
      if (TypeGroupOf(Item->DataType) != Group || Group == TExprTypeGroup::Other) TypeMismatch();
      Node->Args.push_back(Item);
      if (Token == TExprToken::etComma) {
        NextToken();
        continue;
      }
      if (Token != TExprToken::etRParen)
        DatabaseError("')' or ',' expected but " + TokenDisplay() + " found");
      NextToken();
      break;
    }
    SetDepthFromArgs(Node);
    return Node;
  }
  TExprNode* Right = ParseAdditive();
  // Every operator except LIKE goes through CheckComparison, which may turn a text literal into a
  // date-time constant.
  if (Op != opLIKE) {
    CheckComparison(Op, Left, Right);
    return NewOperator(Op, ftBoolean, Left, Right);
  }
  if (!IsTextType(Left->DataType) || !IsTextType(Right->DataType)) TypeMismatch();
  TExprNode* Node = NewOperator(Op, ftBoolean, Left, Right);
  // LIKE pattern ESCAPE 'c' (c one ASCII character): the pattern character
  // after c stands for itself, so a typed "%" or "_" is searched as it is.
  if (Token == TExprToken::etSymbol && IsKeyword("ESCAPE")) {
    NextToken();
    // The escape must be a literal of exactly one byte below 0x80, so 'ab', '' and a non-ASCII
    // character all raise.
    if (Token != TExprToken::etLiteral || TokenText.size() != 1 || static_cast<unsigned char>(TokenText[0]) >= 0x80)
      DatabaseError("ESCAPE needs a text of one ASCII character but " + TokenDisplay() + " found");
    Node->LikeEscape = static_cast<char32_t>(TokenText[0]);
    NextToken();
  }
  return Node;
}

// Left associative: "a - b - c" builds (a - b) - c, with the type taken from the operands so far
// at each step.
TExprNode* TExprParserBase::ParseAdditive() {
  TExprNode* Left = ParseTerm();
  while (Token == TExprToken::etADD || Token == TExprToken::etSUB) {
    const TExprOperator Op = Token == TExprToken::etADD ? opADD : opSUB;
    NextToken();
    TExprNode* Right = ParseTerm();
    Left = NewOperator(Op, ArithmeticType(Op, Left, Right), Left, Right);
  }
  return Left;
}

TExprNode* TExprParserBase::ParseTerm() {
  TExprNode* Left = ParsePrimary();
  while (Token == TExprToken::etMUL || Token == TExprToken::etDIV) {
    const TExprOperator Op = Token == TExprToken::etMUL ? opMUL : opDIV;
    NextToken();
    TExprNode* Right = ParsePrimary();
    Left = NewOperator(Op, ArithmeticType(Op, Left, Right), Left, Right);
  }
  return Left;
}

TExprNode* TExprParserBase::ParsePrimary() {
  switch (Token) {
    case TExprToken::etSymbol: {
      const TFunctionCode Code = FunctionCode(TokenText);
      // A function name counts as a call only when the next non-blank character is "(", so a field
      // named YEAR still reads as a field.
      if (Code != fcNone && PeekNonBlank() == '(') {
        NextToken();
        return ParseFunction(Code);
      }
      if (IsKeyword("True") || IsKeyword("False")) {
        TExprNode* Node = Nodes.NewNode(TExprNodeKind::enConst, ftBoolean);
        Node->Value.Bool = IsKeyword("True");
        NextToken();
        return Node;
      }
      // The keywords AND, OR and NOT end the switch and reach the error below; any other symbol
      // falls through to a field lookup.
      if (IsKeyword("AND") || IsKeyword("OR") || IsKeyword("NOT")) break;
      [[fallthrough]];
    }
    // FieldByName raises when the dataset has no such field, so the node's type is known from here
    // on.
    case TExprToken::etName: {
      TExprNode* Node = Nodes.NewNode(TExprNodeKind::enField, ftUnknown);
      Node->Field = FieldByName(TokenText);
      Node->DataType = Node->Field.DataType;
      NextToken();
      return Node;
    }
    case TExprToken::etNumber: return ParseNumber();
    case TExprToken::etLiteral: {
      TExprNode* Node = NewTextConstant(TokenText);
      NextToken();
      return Node;
    }
    case TExprToken::etLParen: {
      NextToken();
      TExprNode* Node = ParseOr();
      if (Token != TExprToken::etRParen)
        DatabaseError("')' expected but " + TokenDisplay() + " found");
      NextToken();
      return Node;
    }
    default: break;
  }
  DatabaseError("Expression expected but " + TokenDisplay() + " found");
}

TExprNode* TExprParserBase::ParseFunction(TFunctionCode Code) {
  // The current token is the "(" after the function name.
  NextToken();
  std::vector<TExprNode*> Args;
  if (Token == TExprToken::etRParen) {
    NextToken();
  } else {
    for (;;) {
      Args.push_back(ParseOr());
      if (Token == TExprToken::etComma) {
        NextToken();
        continue;
      }
      if (Token != TExprToken::etRParen)
        DatabaseError("')' or ',' expected but " + TokenDisplay() + " found");
      NextToken();
      break;
    }
  }
  // Arguments are checked before GETDATE is handled, so GETDATE(1) raises.
  const TFieldType Type = FunctionType(Code, Args);
  // GETDATE becomes a DateTime constant holding the parse moment, so every record sees the same
  // value.
  if (Code == fcGETDATE) {
    ReadClock = true;
    TExprNode* Node = Nodes.NewNode(TExprNodeKind::enConst, ftDateTime);
    Node->Value.Float = Moment;
    NoteClockValue(Node);
    return Node;
  }
  TExprNode* Node = Nodes.NewNode(TExprNodeKind::enFunc, Type);
  Node->FunctionCode = Code;
  Node->Args = std::move(Args);
  SetDepthFromArgs(Node);
  return Node;
}

// For example, "12" becomes an Integer, while "1.5" and "3000000000" become Floats.
TExprNode* TExprParserBase::ParseNumber() {
  // The platform's conversions: an Integer when the text is a 32-bit integer,
  // else a Float (or the platform's conversion error).
  int32_t IntValue = 0;
  TExprNode* Node;
  if (TryStrToInt(TokenText, IntValue)) {
    Node = Nodes.NewNode(TExprNodeKind::enConst, ftInteger);
    Node->Value.Int = IntValue;
  } else {
    const double FloatValue = StrToFloat(TokenText);
    Node = Nodes.NewNode(TExprNodeKind::enConst, ftFloat);
    Node->Value.Float = FloatValue;
  }
  NextToken();
  return Node;
}

// Value.Text views the node's own TextStore, so it outlives the token text. For "ab*",
// PartialLength is 2; for "é*" it is 1, though é takes two bytes.
TExprNode* TExprParserBase::NewTextConstant(std::string_view Value) {
  TExprNode* Node = Nodes.NewNode(TExprNodeKind::enConst, ftString);
  Node->TextStore.assign(Value);
  Node->Value.Text = Node->TextStore;
  // Texts are UTF-8 here, so the prefix before '*' is counted in characters:
  // the same prefix as a byte count over the stored double-byte text, without
  // ever cutting a double-byte character in two.
  const size_t Star = Value.find('*');
  Node->PartialLength = Star == std::string_view::npos ? -1 : Utf8CharCount(Value.substr(0, Star));
  return Node;
}

// NOT passes a null Right, which SetDepth skips.
TExprNode* TExprParserBase::NewOperator(TExprOperator Op, TFieldType Type, TExprNode* Left,
                                        TExprNode* Right) {
  TExprNode* Node = Nodes.NewNode(TExprNodeKind::enOperator, Type);
  Node->Operator = Op;
  Node->Left = Left;
  Node->Right = Right;
  SetDepth(Node, {Left, Right});
  return Node;
}

// Returns true only when Literal was converted; Other is never changed.
bool TExprParserBase::ConvertLiteralFacing(TExprNode* Literal, const TExprNode* Other) {
  if (!IsTextConstant(Literal) || !IsDateTimeType(Other->DataType)) return false;
  if (!IsDateTimeLiteral(Literal->Value.Text, CurrentYear)) return false;
  ConvertToDateTime(Literal);
  return true;
}

// The form is chosen from the trimmed text: a blank inside it gives DateTime (e.g. '2020-01-02
// 10:00'), a colon without a blank gives Time, and anything else gives Date. Each form tries its
// own parser, then the locale where one exists, then the platform conversion.
void TExprParserBase::ConvertToDateTime(TExprNode* Literal) {
  ReadClock = true;  // two-digit years and the platform's date forms depend on today
  const std::string_view Value = TrimBlanks(Literal->Value.Text);
  const bool HasBlank = std::any_of(Value.begin(), Value.end(), IsBlank);
  if (HasBlank) {
    double Stamp;
    // The platform's conversion raises its own error when it fails too.
    if (!TryParseDateTime(Value, CurrentYear, Stamp)) Stamp = filterdates::StampOfDateTime(StrToDateTime(Value));
    Literal->DataType = ftDateTime;
    Literal->Value.Float = Stamp;
  } else if (Value.find(':') != std::string_view::npos) {
    int MSecs;
    if (!TryParseTime(Value, MSecs) && !TryLocaleTextToTime(Value, MSecs))
      MSecs = static_cast<int>(filterdates::StampTimeOfDay(filterdates::StampOfDateTime(StrToTime(Value))));
    Literal->DataType = ftTime;
    Literal->Value.Int = MSecs;
  } else {
    int Day;
    if (!TryParseDate(Value, CurrentYear, Day) && !TryLocaleTextToDate(Value, Day))
      Day = static_cast<int>(filterdates::StampDay(filterdates::StampOfDateTime(StrToDate(Value))));
    Literal->DataType = ftDate;
    Literal->Value.Int = Day;
  }
  // Cleared so that a '*' in a date text is not read as a partial-match marker.
  Literal->PartialLength = -1;
  NoteClockValue(Literal);
}

// Appends "type:value;", with a DateTime as the raw 8 bytes of its double and other types as
// decimal Int. The same values in the same order always yield the same string.
void TExprParserBase::NoteClockValue(const TExprNode* Constant) {
  ClockValueBytes += std::to_string(int(Constant->DataType)) + ":";
  if (Constant->DataType == ftDateTime) {
    char bytes[sizeof(double)];
    std::memcpy(bytes, &Constant->Value.Float, sizeof bytes);
    ClockValueBytes.append(bytes, sizeof bytes);
  } else {
    ClockValueBytes += std::to_string(Constant->Value.Int);
  }
  ClockValueBytes += ";";
}

// Tries to convert Left against Right first and Right against Left only if that fails. Two text
// literals stay texts, since neither side is a date-time.
void TExprParserBase::CheckComparison(TExprOperator Op, TExprNode* Left, TExprNode* Right) {
  if (!ConvertLiteralFacing(Left, Right)) ConvertLiteralFacing(Right, Left);
  const TExprTypeGroup L = TypeGroupOf(Left->DataType);
  const TExprTypeGroup R = TypeGroupOf(Right->DataType);
  if (L != R || L == TExprTypeGroup::Other) TypeMismatch();
  // Booleans allow only = and <>, so "True < False" raises.
  if (L == TExprTypeGroup::Boolean && Op != opEQ && Op != opNE) TypeMismatch();
}

// Worked cases: Date + 1 gives Date; Date - 1 gives Integer; DateTime - 1 gives Float; Date - Date
// gives Integer; Date - DateTime gives Float; text + text gives String. Numbers combine through
// NumericResultType, which is told whether the operator is division.
TFieldType TExprParserBase::ArithmeticType(TExprOperator Op, TExprNode* Left, TExprNode* Right) {
  const TFieldType L = Left->DataType;
  const TFieldType R = Right->DataType;
  if (IsNumericType(L) && IsNumericType(R)) return NumericResultType(L, R, Op == opDIV);
  if (Op == opADD) {
    if (IsTextType(L) && IsTextType(R)) return ftString;
    if (IsDateTimeType(L) && IsNumericType(R)) return L;
  }
  if (Op == opSUB) {
    // L was read before the conversion, so a date-time literal minus a date-time operand always
    // gives Float. Addition converts no literal, so a date field + 'text' raises.
    if (IsDateTimeType(R) && ConvertLiteralFacing(Left, Right)) return ftFloat;
    if (IsDateTimeType(L) && IsNumericType(R)) return L == ftDateTime ? ftFloat : ftInteger;
    if (IsDateTimeType(L) && IsDateTimeType(R))
      return (L == R && L != ftDateTime) ? ftInteger : ftFloat;
  }
  TypeMismatch();
}

// Checks the argument count and types, and raises for anything else, including any argument to
// GETDATE.
TFieldType TExprParserBase::FunctionType(TFunctionCode Code, const std::vector<TExprNode*>& Args) {
  auto OneArg = [&](auto Accepts) {
    if (Args.size() != 1 || !Accepts(Args[0]->DataType)) TypeMismatch();
  };
  switch (Code) {
    case fcUPPER:
    case fcLOWER:
    case fcTRIM:
    case fcTRIMLEFT:
    case fcTRIMRIGHT: OneArg(IsTextType); return ftString;
    // Start and length must be integer constants, e.g. SUBSTRING(Name, 1, 3); a field or an
    // expression in those places raises.
    case fcSUBSTRING: {
      auto IsIntegerConstant = [](const TExprNode* Node) {
        return Node->Kind == TExprNodeKind::enConst && Node->DataType == ftInteger;
      };
      if (Args.size() != 3 || !IsTextType(Args[0]->DataType) || !IsIntegerConstant(Args[1]) ||
          !IsIntegerConstant(Args[2]))
        TypeMismatch();
      return ftString;
    }
    case fcYEAR:
    case fcMONTH:
    case fcDAY: OneArg([](TFieldType T) { return T == ftDate || T == ftDateTime; }); return ftInteger;
    case fcHOUR:
    case fcMINUTE:
    case fcSECOND: OneArg([](TFieldType T) { return T == ftTime || T == ftDateTime; }); return ftInteger;
    case fcGETDATE:
      if (!Args.empty()) TypeMismatch();
      return ftDateTime;
    default: TypeMismatch();
  }
}

}  // namespace quillo
