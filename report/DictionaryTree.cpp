/*
 * Builds the expression editor's tree and checks expression syntax. BuildDictionaryTree gathers
 * the dictionary's variables into category nodes in the order first met, adds the template's
 * declared variables that no category lists yet, then one node of registered dataset links with
 * their field names, then the report functions. Each leaf carries the bracketed or call text to
 * insert. CheckExpression compiles the text with a throwaway aggregate list and turns a syntax
 * error into a message with a position.
 */
#include "report/DictionaryTree.h"

#include <algorithm>

#include "platform/data/DataSet.h"
#include "report/Expression.h"
#include "report/ExpressionFunctions.h"
#include "report/ReportDataSet.h"
#include "report/ReportError.h"

namespace quillo {
namespace {

// Finds or appends the root for a category, so categories appear in the order first met; an empty
// category falls under a fixed default caption.
TDictionaryNode& CategoryNode(std::vector<TDictionaryNode>& roots, const std::string& category) {
  const std::string text = category.empty() ? "变量" : category;
  for (auto& node : roots)
    if (node.kind == TDictionaryNode::Category && node.text == text) return node;
  roots.push_back({TDictionaryNode::Category, text, {}, {}});
  return roots.back();
}

// Matches by name across every category, so a declared variable already listed anywhere is not
// added twice.
bool Listed(const std::vector<TDictionaryNode>& roots, const std::string& name) {
  for (const auto& category : roots)
    for (const auto& variable : category.children)
      if (variable.text == name) return true;
  return false;
}

}  // namespace

std::vector<TDictionaryNode> BuildDictionaryTree(const TReportDictionary& dictionary, const TReportTemplate* tmpl) {
  std::vector<TDictionaryNode> roots;
  for (const auto& entry : dictionary.Variables())
    CategoryNode(roots, entry.category).children.push_back({TDictionaryNode::Variable, entry.name, "[" + entry.name + "]", {}});
  // Categories that hold no variable yet still show.
  for (const std::string& category : dictionary.Categories()) CategoryNode(roots, category);
  if (tmpl) {
    for (const auto& decl : tmpl->variables)
      if (!Listed(roots, decl.name))
        CategoryNode(roots, decl.category).children.push_back({TDictionaryNode::Variable, decl.name, "[" + decl.name + "]", {}});
  }

  TDictionaryNode links{TDictionaryNode::Links, "数据集", {}, {}};
  for (const TReportDataSet* link : TReportDataSet::Registered()) {
    TDictionaryNode node{TDictionaryNode::Link, link->Name(), {}, {}};
    if (TDataSet* data = link->DataSet()) {
      std::vector<std::string> names;
      // A dataset with fields lists their names; one without lists its field definitions instead.
      // A link with no dataset gets no children.
      if (data->FieldCount() > 0) {
        for (int i = 0; i < data->FieldCount(); ++i) names.push_back(data->Fields()[i].FieldName());
      } else {
        for (const auto& def : data->FieldDefs()) names.push_back(def.Name);
      }
      for (const auto& name : names)
        node.children.push_back({TDictionaryNode::Field, name, "[" + link->Name() + "." + name + "]", {}});
    }
    links.children.push_back(std::move(node));
  }
  roots.push_back(std::move(links));

  TDictionaryNode functions{TDictionaryNode::Functions, "函数", {}, {}};
  for (const TFunctionInfo& f : ReportFunctions())
    functions.children.push_back({TDictionaryNode::Function, f.name, std::string(f.name) + "()", {}});
  roots.push_back(std::move(functions));
  return roots;
}

// Compiles with empty object and key names only to see whether EReportError is raised; the
// compiled result is discarded. Other exceptions reach the caller.
TExpressionCheck CheckExpression(const std::string& text, bool asText) {
  TExpressionCheck check;
  try {
    TAggregateList aggregates;
    if (asText)
      CompileText(text, "", "", &aggregates);
    else
      CompileExpression(text, "", "", &aggregates);
  } catch (const EReportError& e) {
    check.ok = false;
    check.message = e.what();
    const std::string marker = "position ";
    // Example: "syntax error at position 12: ..." gives 12. Parsing stops once the value reaches
    // 1000000, so the int cannot overflow; without the marker the position stays 0.
    if (const size_t at = check.message.find(marker); at != std::string::npos) {
      size_t i = at + marker.size();
      while (i < check.message.size() && check.message[i] >= '0' && check.message[i] <= '9' && check.position < 1000000)
        check.position = check.position * 10 + (check.message[i++] - '0');
    }
  }
  return check;
}

}  // namespace quillo
