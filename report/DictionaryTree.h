#pragma once
// What the expression editor lists, read-only: the variables under their
// categories in the dictionary's order, the registered dataset links with
// their fields, and the functions. Each leaf carries the text a double click
// inserts. Also the editor's syntax check.
#include <string>
#include <vector>

#include "report/ReportDictionary.h"
#include "report/ReportTemplate.h"

namespace quillo {

struct TDictionaryNode {
  enum Kind { Category, Variable, Links, Link, Field, Functions, Function };
  Kind kind = Category;
  std::string text;
  std::string insert;  // empty for a group
  std::vector<TDictionaryNode> children;
};

// Variables of the dictionary, then the template's declared variables it
// does not hold; links as registered now.
std::vector<TDictionaryNode> BuildDictionaryTree(const TReportDictionary& dictionary, const TReportTemplate* tmpl);

struct TExpressionCheck {
  bool ok = true;
  int position = 0;  // character from 1 where the error is; 0 when ok
  std::string message;
};

// A text object's text with its [expressions] (asText), or a bare
// expression (a visible condition).
TExpressionCheck CheckExpression(const std::string& text, bool asText);

}  // namespace quillo
