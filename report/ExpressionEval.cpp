// Evaluation of compiled expressions and how values print.
#include <cmath>

#include "platform/text/DateTime.h"
#include "platform/text/NumberText.h"
#include "platform/text/SameText.h"
#include "report/Expression.h"
#include "report/ExpressionFunctions.h"

namespace quillo {
namespace {

bool IsText(const Variant& v) { return v.VarType() == TVarType::varString; }

bool IsNumberLike(const Variant& v) {
  switch (v.VarType()) {
    case TVarType::varInteger:
    case TVarType::varDouble:
    case TVarType::varDate:
    case TVarType::varBoolean:
      return true;
    default:
      return false;
  }
}

// Text that reads as a number, for comparisons with numbers.
bool TextNumber(const Variant& v, double& out) { return IsText(v) && TryStrToFloat(v.ToString(), out); }

// Compares numerically only when both sides read as numbers and at least one is a number type, so
// two texts compare as text. Example: 10 against "9" gives 10 > 9, but "10" against "9" compares
// the printed strings, and "10" < "9".
int Compare(const Variant& a, const Variant& b) {
  double x = 0, y = 0;
  const bool numbers = (IsNumberLike(a) || TextNumber(a, x)) && (IsNumberLike(b) || TextNumber(b, y)) &&
                       (IsNumberLike(a) || IsNumberLike(b));
  if (numbers) {
    x = ReportValueNumber(a);
    y = ReportValueNumber(b);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const std::string s = ReportValueText(a), t = ReportValueText(b);
  return s < t ? -1 : s > t ? 1 : 0;
}

// Plus joins as text when either side is text, so 1 + "a" gives "1a". Otherwise both sides become
// numbers, and a division by zero or a non-finite result gives Empty.
Variant Arithmetic(const std::string& op, const Variant& a, const Variant& b) {
  if (op == "+" && (IsText(a) || IsText(b))) return Variant(ReportValueText(a) + ReportValueText(b));
  const double x = ReportValueNumber(a), y = ReportValueNumber(b);
  double r = 0;
  if (op == "+") r = x + y;
  else if (op == "-") r = x - y;
  else if (op == "*") r = x * y;
  else if (y == 0) return Variant();  // a division by zero prints nothing
  else r = x / y;
  if (!std::isfinite(r)) return Variant();
  // A date moved by days stays a date.
  if ((op == "+" || op == "-") && a.VarType() == TVarType::varDate && b.VarType() != TVarType::varDate)
    return Variant::FromDateTime(r);
  return Variant(r);
}

}  // namespace

// Text that does not parse, or parses to infinity or NaN, reads as 0; Empty, Null and other types
// read as 0 too.
double ReportValueNumber(const Variant& value) {
  switch (value.VarType()) {
    case TVarType::varInteger:
    case TVarType::varDouble:
    case TVarType::varBoolean:
      return value.ToDouble();
    case TVarType::varDate:
      return value.ToDateTime();
    case TVarType::varString: {
      double d = 0;
      return TryStrToFloat(value.ToString(), d) && std::isfinite(d) ? d : 0;
    }
    default:
      return 0;
  }
}

// Text matches the listed words through SameText, or else counts when it parses to a non-zero
// number; dates, Empty and other types are false.
bool ReportValueTrue(const Variant& value) {
  switch (value.VarType()) {
    case TVarType::varBoolean:
      return value.ToBool();
    case TVarType::varInteger:
    case TVarType::varDouble:
      return value.ToDouble() != 0;
    case TVarType::varString: {
      const std::string s = value.ToString();
      for (const char* yes : {"Y", "YES", "T", "TRUE", "是", "√"})
        if (SameText(s, yes)) return true;
      double d = 0;
      return TryStrToFloat(s, d) && d != 0;
    }
    default:
      return false;
  }
}

std::string ReportValueText(const Variant& value) {
  switch (value.VarType()) {
    case TVarType::varEmpty:
    case TVarType::varNull:
      return {};
    case TVarType::varBoolean:
      return value.ToBool() ? "True" : "False";
    case TVarType::varDouble:
      return FloatToStr(value.ToDouble());
    case TVarType::varDate: {
      const TDateTime d = value.ToDateTime();
      // A date that is not finite or whose size exceeds the fixed bound prints as empty. Exactly
      // zero prints as a date-time, and a fraction of a day strictly between 0 and 1 prints as a
      // time.
      if (!std::isfinite(d) || std::fabs(d) > 2958465.0) return {};
      // A time alone (day 0) prints as a time.
      if (d >= 0 && d < 1 && d != 0) return TimeToStr(d);
      return DateTimeToStr(d);
    }
    case TVarType::varArray:
      return {};
    default:
      return value.ToString();
  }
}

// Walks the tree recursively. AND and OR evaluate the right side only when C++ short-circuiting
// needs it; the other binary operators evaluate both sides first, left then right.
Variant Evaluate(const TReportExpr& node, TExprContext& context) {
  switch (node.kind) {
    case TReportExpr::Literal:
      return node.value;
    case TReportExpr::Name:
      return context.Resolve(node.name);
    case TReportExpr::Negate: {
      const Variant v = Evaluate(*node.args[0], context);
      // A value IsClear reports stays as it is, so a missing value still prints nothing.
      return v.IsClear() ? v : Variant(-ReportValueNumber(v));
    }
    case TReportExpr::Not:
      return Variant(!ReportValueTrue(Evaluate(*node.args[0], context)));
    case TReportExpr::Aggregate:
      return context.AggregateValue(node);
    case TReportExpr::Call:
      return CallReportFunction(node, context);
    case TReportExpr::Binary:
      break;
  }
  const std::string& op = node.op;
  if (op == "AND")
    return Variant(ReportValueTrue(Evaluate(*node.args[0], context)) && ReportValueTrue(Evaluate(*node.args[1], context)));
  if (op == "OR")
    return Variant(ReportValueTrue(Evaluate(*node.args[0], context)) || ReportValueTrue(Evaluate(*node.args[1], context)));
  const Variant a = Evaluate(*node.args[0], context);
  const Variant b = Evaluate(*node.args[1], context);
  if (op == "+" || op == "-" || op == "*" || op == "/") return Arithmetic(op, a, b);
  const int c = Compare(a, b);
  if (op == "=") return Variant(c == 0);
  if (op == "<>") return Variant(c != 0);
  if (op == "<") return Variant(c < 0);
  if (op == ">") return Variant(c > 0);
  if (op == "<=") return Variant(c <= 0);
  // Any operator not matched above falls through to >=.
  return Variant(c >= 0);
}

// Literal pieces are copied as stored; each expression is evaluated and printed with
// ReportValueText, in order.
std::string EvaluateText(const TTextTemplate& text, TExprContext& context) {
  std::string out;
  for (const auto& segment : text.segments)
    out += segment.expr ? ReportValueText(Evaluate(*segment.expr, context)) : segment.literal;
  return out;
}

}  // namespace quillo
