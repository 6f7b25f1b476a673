/*
 * Picks the result type of numeric arithmetic by rank: division always gives Float, otherwise the
 * higher-ranked operand wins and Smallint, Word and AutoInc widen to Integer, so Word + Smallint
 * gives Integer and Largeint * Float gives Float.
 */
#include "dbengine/filter/FilterTypeRules.h"

namespace quillo {
namespace {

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

TFieldType NumericResultType(TFieldType Left, TFieldType Right, bool Division) {
  if (Division) return ftFloat;
  const TFieldType Higher = NumericRank(Left) >= NumericRank(Right) ? Left : Right;
  switch (Higher) {
    case ftSmallint:
    case ftWord:
    case ftAutoInc: return ftInteger;
    default: return Higher;
  }
}

}  // namespace quillo
