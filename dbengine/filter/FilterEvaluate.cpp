// Evaluation of a filter tree for the record under test.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "dbengine/filter/FilterDateTime.h"
#include "dbengine/filter/FilterNodes.h"
#include "dbengine/filter/FilterTypeRules.h"
#include "platform/text/Collation.h"
#include "platform/text/LikeMatch.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

template <class T>
T ReadStored(std::string_view Bytes) {
  // A stored value shorter than T fills only T's first bytes and leaves the rest zero; longer
  // bytes are cut to sizeof(T).
  T Value{};
  if (Bytes.size() >= sizeof(T))
    std::memcpy(&Value, Bytes.data(), sizeof(T));
  else
    std::memcpy(&Value, Bytes.data(), Bytes.size());
  return Value;
}

// Any non-zero byte makes the Boolean true; an empty field is false.
bool AnyByteSet(std::string_view Bytes) {
  for (char C : Bytes)
    if (C != 0) return true;
  return false;
}

// A NaN difference gives 0, so it compares as equal.
int Sign(double D) { return D < 0 ? -1 : (D > 0 ? 1 : 0); }

template <class T>
int ThreeWay(T A, T B) {
  return A < B ? -1 : (A > B ? 1 : 0);
}

// A whole number of a double, NaN as 0 and saturated to the 64-bit range.
int64_t TruncToInt64(double D) {
  if (std::isnan(D)) return 0;
  // 9.2e18 lies just inside the int64 limits, so anything beyond saturates instead of reaching a
  // cast out of range.
  if (D >= 9.2e18) return INT64_MAX;
  if (D <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(D);
}

// Integer arithmetic wraps like the stored types do instead of overflowing.
int64_t Wrap(uint64_t Value) { return static_cast<int64_t>(Value); }

double AsDouble(const TExprNode* Node, const TExprValue& V) {
  // The node's type, not the value, says which member holds the number.
  return IsFloatType(Node->DataType) ? V.Float : static_cast<double>(V.Int);
}

// A date-time operand in milliseconds: Date as the start of its day.
double AsMSecs(TFieldType Type, const TExprValue& V) {
  switch (Type) {
    case ftDate: return static_cast<double>(V.Int) * static_cast<double>(MSecsPerDay);
    case ftTime: return static_cast<double>(V.Int);
    default: return V.Float;
  }
}

int CompareDateTimes(TFieldType LT, const TExprValue& L, TFieldType RT, const TExprValue& R) {
  // Two Dates compare by day number.
  if (LT == ftDate && RT == ftDate) return ThreeWay(L.Int, R.Int);
  // A Date against a DateTime compares with the DateTime's day.
  if (LT == ftDate && RT == ftDateTime) return ThreeWay(L.Int, filterdates::StampDay(R.Float));
  if (LT == ftDateTime && RT == ftDate) return ThreeWay(filterdates::StampDay(L.Float), R.Int);
  // A Time against a Date or DateTime compares with the other's time of day.
  auto TimeOfDay = [](TFieldType T, const TExprValue& V) -> double {
    if (T == ftTime) return static_cast<double>(V.Int);
    // A Date has no time, so its time of day is 0.
    if (T == ftDate) return 0;
    return static_cast<double>(filterdates::StampTimeOfDay(V.Float));
  };
  if (LT == ftTime || RT == ftTime) return CompareTimes(TimeOfDay(LT, L), TimeOfDay(RT, R));
  // Two DateTimes compare by their millisecond values.
  return CompareTimes(L.Float, R.Float);
}

// -1, 0 or 1 for two operands that passed the comparison type check.
int CompareOperands(const TExprNode* LeftNode, const TExprValue& L, const TExprNode* RightNode,
                    const TExprValue& R, const TExprEvalContext& Context) {
  const TFieldType LT = LeftNode->DataType;
  const TFieldType RT = RightNode->DataType;
  // The left operand's type picks the comparison; the type check has matched the right operand to
  // it.
  if (IsTextType(LT)) {
    // A text constant on the right with a '*' compares only what stands before it.
    const bool Partial = Context.PartialCompare && RightNode->Kind == TExprNodeKind::enConst &&
                         RightNode->PartialLength >= 0;
    return CompareDBStrings(L.Text, R.Text, Partial, Partial ? RightNode->PartialLength : -1,
                            Context.CaseInsensitive);
  }
  if (IsNumericType(LT)) {
    // A mix with a float compares by the sign of the difference as doubles; two integers compare
    // exactly.
    if (IsFloatType(LT) || IsFloatType(RT)) return Sign(AsDouble(LeftNode, L) - AsDouble(RightNode, R));
    return ThreeWay(L.Int, R.Int);
  }
  // False sorts before true.
  if (LT == ftBoolean) return L.Bool == R.Bool ? 0 : (L.Bool ? 1 : -1);
  return CompareDateTimes(LT, L, RT, R);
}


// Byte offset of the character Index (0-based) of a UTF-8 text, or its size.
size_t Utf8Offset(std::string_view Text, int64_t Index) {
  size_t P = 0;
  // Each step passes one lead byte and its continuation bytes (10xxxxxx). In héllo, index 2 passes
  // h and the two bytes of é and returns 3. An index past the end returns the size.
  while (Index > 0 && P < Text.size()) {
    ++P;
    while (P < Text.size() && (static_cast<unsigned char>(Text[P]) & 0xC0) == 0x80) ++P;
    --Index;
  }
  return P;
}

}  // namespace

// Each call recomputes the node and returns its own Value, which the next evaluation of this node
// overwrites; constants keep the Value they already hold.
const TExprValue& TExprNode::Evaluate(const TExprEvalContext& Context) {
  switch (Kind) {
    case TExprNodeKind::enConst: break;
    case TExprNodeKind::enField: ReadField(Context); break;
    case TExprNodeKind::enFunc: CallFunction(Context); break;
    case TExprNodeKind::enOperator: Compute(Context); break;
  }
  return Value;
}

void TExprNode::ReadField(const TExprEvalContext& Context) {
  // The field's raw bytes come from the resolver and are read according to the node's type.
  const std::string_view Bytes = Context.Resolver->FilterFieldData(Field);
  switch (DataType) {
    case ftSmallint: Value.Int = ReadStored<int16_t>(Bytes); break;
    case ftWord: Value.Int = ReadStored<uint16_t>(Bytes); break;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime: Value.Int = ReadStored<int32_t>(Bytes); break;
    case ftLargeint: Value.Int = ReadStored<int64_t>(Bytes); break;
    case ftFloat:
    case ftCurrency:
    case ftDateTime: Value.Float = ReadStored<double>(Bytes); break;
    case ftBoolean: Value.Bool = AnyByteSet(Bytes); break;
    default: {
      // Text stops at its first NUL byte, or runs to the end of the field when there is none.
      const size_t End = Bytes.find('\0');
      Value.Text = End == std::string_view::npos ? Bytes : Bytes.substr(0, End);
      break;
    }
  }
}

void TExprNode::Compute(const TExprEvalContext& Context) {
  switch (Operator) {
    case opAND:
      // AND stops at the first false operand, so later operands are not evaluated; with no
      // operands it is true.
      Value.Bool = true;
      for (TExprNode* Operand : Args)
        if (!Operand->Evaluate(Context).Bool) {
          Value.Bool = false;
          break;
        }
      return;
    case opOR:
      // With a KeyField, the OR is a set test on one key, and binary_search needs KeyValues sorted
      // ascending.
      if (KeyField) {
        const int64_t Key = KeyField->Evaluate(Context).Int;
        Value.Bool = std::binary_search(KeyValues.begin(), KeyValues.end(), Key);
        return;
      }
      // OR stops at the first true operand; with no operands it is false.
      Value.Bool = false;
      for (TExprNode* Operand : Args)
        if (Operand->Evaluate(Context).Bool) {
          Value.Bool = true;
          break;
        }
      return;
    case opNOT: Value.Bool = !Left->Evaluate(Context).Bool; return;
    case opIN: {
      // IN evaluates the left side once and compares each item with CompareOperands until one is
      // equal.
      const TExprValue& L = Left->Evaluate(Context);
      Value.Bool = false;
      for (TExprNode* Item : Args)
        if (CompareOperands(Left, L, Item, Item->Evaluate(Context), Context) == 0) {
          Value.Bool = true;
          break;
        }
      return;
    }
    default: break;
  }

  // Every remaining operator is binary, and both sides are evaluated before the operator is
  // chosen.
  const TExprValue& L = Left->Evaluate(Context);
  const TExprValue& R = Right->Evaluate(Context);
  const TFieldType LT = Left->DataType;
  const TFieldType RT = Right->DataType;
  switch (Operator) {
    case opEQ: Value.Bool = CompareOperands(Left, L, Right, R, Context) == 0; return;
    case opNE: Value.Bool = CompareOperands(Left, L, Right, R, Context) != 0; return;
    case opLT: Value.Bool = CompareOperands(Left, L, Right, R, Context) < 0; return;
    case opGE: Value.Bool = CompareOperands(Left, L, Right, R, Context) >= 0; return;
    case opGT: Value.Bool = CompareOperands(Left, L, Right, R, Context) > 0; return;
    case opLE: Value.Bool = CompareOperands(Left, L, Right, R, Context) <= 0; return;
    // LikeMatch takes a case-sensitive flag, the inverse of the context's.
    case opLIKE: Value.Bool = LikeMatch(L.Text, R.Text, !Context.CaseInsensitive, LikeEscape); return;
    default: break;
  }

  // Arithmetic.
  if (IsTextType(DataType)) {
    // Concatenation goes into the node's TextStore, so Value.Text has storage that lasts until the
    // node is next evaluated.
    TextStore.assign(L.Text);
    TextStore.append(R.Text);
    Value.Text = TextStore;
    return;
  }
  if (IsDateTimeType(LT) && IsNumericType(RT)) {
    // Whole days for Date and DateTime, milliseconds for Time.
    const double Number = std::trunc(AsDouble(Right, R));
    const double Step = Operator == opADD ? Number : -Number;
    // A DateTime moves by whole days of 86 400 000 ms; Date and Time shift their integer with
    // wrapping.
    if (LT == ftDateTime)
      Value.Float = L.Float + Step * static_cast<double>(MSecsPerDay);
    else
      Value.Int = Wrap(static_cast<uint64_t>(L.Int) + static_cast<uint64_t>(TruncToInt64(Step)));
    return;
  }
  if (IsDateTimeType(LT) && IsDateTimeType(RT)) {
    // With an Integer result, two day numbers subtract to a count of days; otherwise both sides
    // become milliseconds, a Date counting from the start of its day.
    if (DataType == ftInteger)
      Value.Int = Wrap(static_cast<uint64_t>(L.Int) - static_cast<uint64_t>(R.Int));
    else
      Value.Float = AsMSecs(LT, L) - AsMSecs(RT, R);
    return;
  }
  if (IsFloatType(DataType)) {
    const double A = AsDouble(Left, L);
    const double B = AsDouble(Right, R);
    switch (Operator) {
      case opADD: Value.Float = A + B; break;
      case opSUB: Value.Float = A - B; break;
      case opMUL: Value.Float = A * B; break;
      // The remaining operator is division, done in doubles, so a zero divisor gives an infinity
      // or NaN.
      default: Value.Float = A / B; break;
    }
    return;
  }
  const uint64_t A = static_cast<uint64_t>(L.Int);
  const uint64_t B = static_cast<uint64_t>(R.Int);
  // Integer operators wrap; the remaining one is multiplication.
  switch (Operator) {
    case opADD: Value.Int = Wrap(A + B); break;
    case opSUB: Value.Int = Wrap(A - B); break;
    default: Value.Int = Wrap(A * B); break;
  }
}

void TExprNode::CallFunction(const TExprEvalContext& Context) {
  // The first argument is evaluated for every function before the function code is looked at.
  const TExprValue& A = Args[0]->Evaluate(Context);
  const TFieldType AT = Args[0]->DataType;
  switch (FunctionCode) {
    case fcUPPER:
    case fcLOWER:
      TextStore.assign(A.Text);
      // Only ASCII letters change; bytes of multi-byte UTF-8 characters are 0x80 or above and stay
      // as they are.
      for (char& C : TextStore) {
        if (FunctionCode == fcUPPER && C >= 'a' && C <= 'z') C = static_cast<char>(C - 32);
        if (FunctionCode == fcLOWER && C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
      }
      Value.Text = TextStore;
      return;
    case fcTRIM:
    case fcTRIMLEFT:
    case fcTRIMRIGHT: {
      // Trimming narrows a view of the argument's text without copying it.
      std::string_view Text = A.Text;
      if (FunctionCode != fcTRIMRIGHT)
        while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
      if (FunctionCode != fcTRIMLEFT)
        while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
      Value.Text = Text;
      return;
    }
    case fcSUBSTRING: {
      // Positions count characters from 1; a start below 1 counts as 1.
      const int64_t From = std::max<int64_t>(Args[1]->Value.Int, 1);
      const int64_t Count = Args[2]->Value.Int;
      if (Count <= 0) {
        Value.Text = {};
        return;
      }
      const size_t Start = Utf8Offset(A.Text, From - 1);
      const std::string_view Rest = A.Text.substr(Start);
      // SUBSTRING('héllo', 2, 3): Start is byte 1, Rest is 'éllo', and its first three characters
      // take 4 bytes, giving 'éll'.
      Value.Text = Rest.substr(0, Utf8Offset(Rest, Count));
      return;
    }
    case fcYEAR:
    case fcMONTH:
    case fcDAY: {
      // A Date holds its day number; a DateTime is floored to its day.
      const int64_t Day = AT == ftDate ? A.Int : filterdates::StampDay(A.Float);
      const filterdates::TCivilDate Date = filterdates::DecodeDayNumber(Day);
      Value.Int = FunctionCode == fcYEAR ? Date.Year : (FunctionCode == fcMONTH ? Date.Month : Date.Day);
      return;
    }
    case fcHOUR:
    case fcMINUTE:
    case fcSECOND: {
      const int64_t MSecs = AT == ftTime ? A.Int : filterdates::StampTimeOfDay(A.Float);
      const int64_t Seconds = MSecs / 1000;
      // 49 530 250 ms gives 49 530 s: hour 13, minute 825 % 60 = 45, second 30.
      Value.Int = FunctionCode == fcHOUR ? Seconds / 3600
                                         : (FunctionCode == fcMINUTE ? Seconds / 60 % 60 : Seconds % 60);
      return;
    }
    default: return;
  }
}

}  // namespace quillo
