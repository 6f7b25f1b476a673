#pragma once
// Type groups of the filter language and the result types of its arithmetic.
#include "platform/data/FieldType.h"

namespace quillo {

enum class TExprTypeGroup { Numeric, Text, DateTime, Boolean, Other };

// The identifier type code stored for Guid fields.
inline constexpr int GuidTypeCode = 35;

inline TExprTypeGroup TypeGroupOf(TFieldType Type) {
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftFloat:
    case ftCurrency: return TExprTypeGroup::Numeric;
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
    default: return static_cast<int>(Type) == GuidTypeCode ? TExprTypeGroup::Text
                                                           : TExprTypeGroup::Other;
  }
}

inline bool IsNumericType(TFieldType Type) { return TypeGroupOf(Type) == TExprTypeGroup::Numeric; }
inline bool IsTextType(TFieldType Type) { return TypeGroupOf(Type) == TExprTypeGroup::Text; }
inline bool IsDateTimeType(TFieldType Type) { return TypeGroupOf(Type) == TExprTypeGroup::DateTime; }
// Integers compute as 64-bit; Float and Currency as double.
inline bool IsFloatType(TFieldType Type) { return Type == ftFloat || Type == ftCurrency; }

// Result of numeric + - * / numeric (ftUnknown never; both must be numeric).
TFieldType NumericResultType(TFieldType Left, TFieldType Right, bool Division);

}  // namespace quillo
