#pragma once
// Type groups of the filter language and the result types of its arithmetic.
#include "platform/FieldType.h"

namespace quillo {

enum class TExprTypeGroup { Numeric, Text, DateTime, Boolean, Other };

TExprTypeGroup TypeGroupOf(TFieldType Type);
bool IsNumericType(TFieldType Type);
bool IsTextType(TFieldType Type);
bool IsDateTimeType(TFieldType Type);
// Integers compute as 64-bit; Float and Currency as double.
bool IsFloatType(TFieldType Type);

// Result of numeric + - * / numeric (ftUnknown never; both must be numeric).
TFieldType NumericResultType(TFieldType Left, TFieldType Right, bool Division);

}  // namespace quillo
