/*
 * Sorts field types into the filter language's groups and picks the result type of numeric
 * arithmetic from the operands' ranks.
 */
#include "dbengine/FilterTypeRules.h"

namespace quillo {
namespace {

// The identifier type code stored for Guid fields.
constexpr int GuidTypeCode = 35;

// Sets the order in which numeric operand types outrank each other for arithmetic results;
// non-numeric types rank -1.
int NumericRank(TFieldType Type) {
  switch (Type) {
    case ftSmallint: return 0;
    case ftWord: return 1;
    case ftInteger:
    case ftAutoInc: return 2;
    case ftLargeint: return 3;
    case ftFloat: return 4;
    case ftCurrency: return 5;
    default: return -1;
  }
}

}  // namespace

TExprTypeGroup TypeGroupOf(TFieldType Type) {
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftCurrency: return TExprTypeGroup::Numeric;
    // Blob, memo, graphic and OLE types compare as text, as does the Guid code below.
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob: return TExprTypeGroup::Text;
    case ftDate:
    case ftTime:
    case ftDateTime: return TExprTypeGroup::DateTime;
    case ftBoolean: return TExprTypeGroup::Boolean;
    // Any other type, Guid aside, is Other.
    default: return static_cast<int>(Type) == GuidTypeCode ? TExprTypeGroup::Text
                                                           : TExprTypeGroup::Other;
  }
}

bool IsNumericType(TFieldType Type) { return TypeGroupOf(Type) == TExprTypeGroup::Numeric; }
bool IsTextType(TFieldType Type) { return TypeGroupOf(Type) == TExprTypeGroup::Text; }
bool IsDateTimeType(TFieldType Type) { return TypeGroupOf(Type) == TExprTypeGroup::DateTime; }
bool IsFloatType(TFieldType Type) { return Type == ftFloat || Type == ftCurrency; }

TFieldType NumericResultType(TFieldType Left, TFieldType Right, bool Division) {
  // Division always yields ftFloat, even for two integers.
  if (Division) return ftFloat;
  // On equal rank the left type wins. ftInteger + ftAutoInc keeps ftInteger; ftAutoInc + ftInteger
  // takes ftAutoInc, which the switch turns into ftInteger.
  const TFieldType Higher = NumericRank(Left) >= NumericRank(Right) ? Left : Right;
  switch (Higher) {
    case ftSmallint:
    case ftWord:
    // Types below ftInteger, and ftAutoInc, widen to ftInteger. ftSmallint + ftWord picks ftWord
    // (rank 1 over 0) and returns ftInteger; ftInteger + ftFloat gives ftFloat.
    case ftAutoInc: return ftInteger;
    default: return Higher;
  }
}

}  // namespace quillo
