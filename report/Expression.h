#pragma once
// The expression language of templates. Text objects hold literal text with
// expressions in square brackets ("收件人: [收件人姓名]"; "[[" and "]]" stand
// for the brackets themselves). An expression has names (variables such as
// 收件人姓名, fields as Link.Field, and PAGE#, TOTALPAGES, LINE#, DATE, TIME),
// a name may be put in brackets ([寄件日期]); 'text' with '' for a quote;
// numbers; + - * / (+ joins when a side is text); = <> < > <= >=; and or not;
// and the functions IIF, FormatDateTime, FormatFloat, Copy, Length, Pos,
// Trim, UpperCase, LowerCase, Round, SUM and COUNT.
//
// Texts are compiled once; evaluation asks a context for names and for the
// running values of SUM and COUNT. Values are Variants; what a value prints
// as is ReportValueText.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Variant.h"

namespace quillo {

struct TReportExpr {
  enum Kind { Literal, Name, Negate, Not, Binary, Call, Aggregate };
  Kind kind = Literal;
  Variant value;     // Literal
  std::string name;  // Name: as written; Call and Aggregate: the function in upper case
  std::string op;    // Binary: "+", "-", "*", "/", "=", "<>", "<", ">", "<=", ">=", "AND", "OR"
  std::vector<std::unique_ptr<TReportExpr>> args;
  int aggregateId = -1;  // Aggregate: number among the template's SUM and COUNT calls
  int depth = 1;         // levels of the tree below and including this node
};

class TExprContext {
 public:
  virtual ~TExprContext() = default;
  // The value of a name; an unknown name answers Empty (and is noted by the context).
  virtual Variant Resolve(const std::string& name) = 0;
  // The current value of a SUM or COUNT call.
  virtual Variant AggregateValue(const TReportExpr& node) = 0;
};

// A compiled text: literal pieces and expressions in their order.
struct TTextTemplate {
  struct Segment {
    std::string literal;
    std::unique_ptr<TReportExpr> expr;  // null for a literal piece
  };
  std::vector<Segment> segments;
  bool HasExpressions() const;
};

// Where compiled aggregates are collected, so the layout can feed them rows.
using TAggregateList = std::vector<const TReportExpr*>;

// Syntax errors raise EReportError(object, key, "syntax error at position N: ...")
// with N counted in characters from 1.
TTextTemplate CompileText(std::string_view text, const std::string& object, const std::string& key,
                          TAggregateList* aggregates);
// A bare expression (visible conditions, check boxes); empty text gives null.
std::unique_ptr<TReportExpr> CompileExpression(std::string_view text, const std::string& object,
                                             const std::string& key, TAggregateList* aggregates);

Variant Evaluate(const TReportExpr& node, TExprContext& context);
std::string EvaluateText(const TTextTemplate& text, TExprContext& context);

// How values print: text as is, numbers with up to 15 significant digits,
// dates "yyyy-mm-dd" (with the time when there is one), Empty and Null as "".
std::string ReportValueText(const Variant& value);
// Truth of a value: true, a non-zero number, or a text such as "Y", "T",
// "true", "1", "是".
bool ReportValueTrue(const Variant& value);
double ReportValueNumber(const Variant& value);  // text that is no number reads as 0

}  // namespace quillo
