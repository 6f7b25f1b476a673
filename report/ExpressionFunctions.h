#pragma once
// The functions of the expression language: their argument counts for the
// compiler and their evaluation.
#include <string>
#include <vector>

#include "report/Expression.h"

namespace quillo {

struct TFunctionInfo {
  const char* name;  // upper case
  int minArgs;
  int maxArgs;
  bool aggregate;    // SUM and COUNT: values come from the layout
};

// nullptr for an unknown name (given in upper case).
const TFunctionInfo* FindReportFunction(const std::string& upperName);

// Every function, in the order the designer lists them.
std::vector<TFunctionInfo> ReportFunctions();

// Evaluates a Call node (not an aggregate).
Variant CallReportFunction(const TReportExpr& call, TExprContext& context);

// Text by characters (UTF-8 code points; a stray byte counts as one).
size_t CharCount(std::string_view text);
// Byte offset of the character with 0-based number index (the size when past the end).
size_t CharOffset(std::string_view text, size_t index);

}  // namespace quillo
