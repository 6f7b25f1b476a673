// Compiling texts and expressions: a scanner for the bracketed pieces of a
// text and a recursive-descent parser for one expression.
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "report/Expression.h"
#include "report/ExpressionFunctions.h"
#include "report/ReportError.h"

namespace quillo {
namespace {

constexpr int kMaxDepth = 64;        // brackets and signs inside each other
constexpr int kMaxTreeDepth = 256;   // operators in a chain ("1+1+1...") nest too

// Thrown inside the parser with a byte offset into the whole compiled text (base_ already added).
// Raise turns it into an EReportError.
struct SyntaxError {
  size_t offset;
  std::string detail;
};

// Bytes from 0x80 up count as name characters, so UTF-8 letters can appear in names without
// brackets. '#' and '.' may follow the first character but cannot start a name.
bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '#' || c == '.' || c >= 0x80; }

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Recursive-descent parser for one expression, with one method per precedence level from loosest
// to tightest: OR, AND, NOT, comparison, + -, * /, unary signs, then primaries. depth_ limits the
// parser's own recursion, while each node's depth limits the finished tree.
class Parser {
 public:
  // base is the offset of text within the larger text, so error positions refer to the whole. When
  // aggregates is given, it receives each SUM and COUNT node created.
  Parser(std::string_view text, size_t base, TAggregateList* aggregates)
      : text_(text), base_(base), aggregates_(aggregates) {}

  std::unique_ptr<TReportExpr> ParseAll() {
    auto node = Or();
    Blanks();
    // Anything left after a full expression, such as the ')' of "1)", is an error rather than
    // being ignored.
    if (pos_ < text_.size()) Fail("unexpected '" + CharAt(pos_) + "'");
    return node;
  }

 private:
  [[noreturn]] void Fail(const std::string& detail) { throw SyntaxError{base_ + pos_, detail}; }

  void Blanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\r' || text_[pos_] == '\n'))
      ++pos_;
  }

  // Matches a literal token after skipping blanks, without checking what follows it.
  bool Eat(std::string_view token) {
    Blanks();
    if (text_.substr(pos_).starts_with(token)) {
      pos_ += token.size();
      return true;
    }
    return false;
  }

  // A keyword is a word of its own, in any case.
  bool EatWord(std::string_view word) {
    Blanks();
    // The keyword must be followed by a non-name character, so "ORDER" is not read as OR followed
    // by DER. Both "or" and "Or" match.
    if (text_.size() - pos_ < word.size() || Upper(text_.substr(pos_, word.size())) != word) return false;
    if (pos_ + word.size() < text_.size() && IsNameChar(static_cast<unsigned char>(text_[pos_ + word.size()])))
      return false;
    pos_ += word.size();
    return true;
  }

  // Each Enter is paired with a --depth_ once the nested part is parsed. Fail throws and ends the
  // whole parse, so no decrement is needed on that path.
  void Enter() {
    if (++depth_ > kMaxDepth) Fail("expression nested too deeply");
  }

  std::unique_ptr<TReportExpr> MakeBinary(std::string op, std::unique_ptr<TReportExpr> l, std::unique_ptr<TReportExpr> r) {
    auto n = std::make_unique<TReportExpr>();
    n->kind = TReportExpr::Binary;
    n->op = std::move(op);
    n->args.push_back(std::move(l));
    n->args.push_back(std::move(r));
    return Deepen(std::move(n));
  }

  // Evaluation recurses over the tree, so its depth is bounded.
  std::unique_ptr<TReportExpr> Deepen(std::unique_ptr<TReportExpr> n) {
    // A node is one deeper than its deepest argument. The left-associative loops make "1+1+1..." a
    // chain whose depth grows by one per operator; kMaxDepth alone does not catch this.
    for (const auto& arg : n->args) n->depth = std::max(n->depth, arg->depth + 1);
    if (n->depth > kMaxTreeDepth) Fail("expression nested too deeply");
    return n;
  }

  // The character at pos, whole, for messages.
  std::string CharAt(size_t pos) const {
    // Takes the following continuation bytes too, so a multi-byte UTF-8 character is quoted whole.
    size_t len = 1;
    while (pos + len < text_.size() && (static_cast<unsigned char>(text_[pos + len]) & 0xC0) == 0x80) ++len;
    return std::string(text_.substr(pos, len));
  }

  std::unique_ptr<TReportExpr> Or() {
    auto left = And();
    while (EatWord("OR")) left = MakeBinary("OR", std::move(left), And());
    return left;
  }

  std::unique_ptr<TReportExpr> And() {
    auto left = NotExpr();
    while (EatWord("AND")) left = MakeBinary("AND", std::move(left), NotExpr());
    return left;
  }

  // NOT binds more loosely than comparisons, so NOT a = b negates the comparison. Stacked NOTs
  // recurse and count toward the depth limit.
  std::unique_ptr<TReportExpr> NotExpr() {
    if (EatWord("NOT")) {
      Enter();
      auto n = std::make_unique<TReportExpr>();
      n->kind = TReportExpr::Not;
      n->args.push_back(NotExpr());
      --depth_;
      return Deepen(std::move(n));
    }
    return Comparison();
  }

  std::unique_ptr<TReportExpr> Comparison() {
    auto left = Additive();
    // Only one comparison is read, so a = b = c fails at the second '='. Two-character operators
    // come first so that "<=" is not taken as "<" followed by "=".
    for (const char* op : {"<>", "<=", ">=", "=", "<", ">"})
      if (Eat(op)) return MakeBinary(op, std::move(left), Additive());
    return left;
  }

  std::unique_ptr<TReportExpr> Additive() {
    auto left = Multiplicative();
    for (;;) {
      if (Eat("+")) left = MakeBinary("+", std::move(left), Multiplicative());
      else if (Eat("-")) left = MakeBinary("-", std::move(left), Multiplicative());
      else return left;
    }
  }

  std::unique_ptr<TReportExpr> Multiplicative() {
    auto left = Unary();
    for (;;) {
      if (Eat("*")) left = MakeBinary("*", std::move(left), Unary());
      else if (Eat("/")) left = MakeBinary("/", std::move(left), Unary());
      else return left;
    }
  }

  // A leading '+' is dropped without creating a node but still counts toward the nesting limit. A
  // '-' makes a Negate node.
  std::unique_ptr<TReportExpr> Unary() {
    if (Eat("-")) {
      Enter();
      auto n = std::make_unique<TReportExpr>();
      n->kind = TReportExpr::Negate;
      n->args.push_back(Unary());
      --depth_;
      return Deepen(std::move(n));
    }
    if (Eat("+")) {
      Enter();
      auto n = Unary();
      --depth_;
      return n;
    }
    return Primary();
  }

  std::unique_ptr<TReportExpr> Primary() {
    Blanks();
    // Reached at the end of the text, e.g. after a trailing operator as in "1+".
    if (pos_ >= text_.size()) Fail("a value is missing");
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    auto n = std::make_unique<TReportExpr>();
    if (c == '(') {
      ++pos_;
      Enter();
      // Parentheses produce no node of their own; the inner tree is returned directly.
      n = Or();
      --depth_;
      if (!Eat(")")) Fail("')' is missing");
      return n;
    }
    if (c == '\'') {
      n->kind = TReportExpr::Literal;
      n->value = Variant(QuotedText());
      return n;
    }
    // A number may start with a digit, or with '.' followed by a digit, so ".5" is a number but a
    // lone '.' is not.
    if (std::isdigit(c) || (c == '.' && pos_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
      n->kind = TReportExpr::Literal;
      n->value = Variant(NumberLiteral());
      return n;
    }
    if (c == '[') {
      // A bracketed name runs to the first ']' and has its surrounding spaces trimmed, so it may
      // hold blanks and any character except ']'. For example, [ Customer Name ] gives "Customer
      // Name".
      const size_t close = text_.find(']', pos_ + 1);
      if (close == std::string_view::npos) Fail("']' is missing");
      std::string name(text_.substr(pos_ + 1, close - pos_ - 1));
      while (!name.empty() && name.front() == ' ') name.erase(0, 1);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name.empty()) Fail("a name is missing in '[]'");
      pos_ = close + 1;
      n->kind = TReportExpr::Name;
      n->name = std::move(name);
      return n;
    }
    if (IsNameStart(c)) {
      const size_t start = pos_;
      while (pos_ < text_.size() && IsNameChar(static_cast<unsigned char>(text_[pos_]))) ++pos_;
      std::string name(text_.substr(start, pos_ - start));
      Blanks();
      // A name followed by '(' (after optional blanks) is a function call; otherwise it is a plain
      // name.
      if (pos_ < text_.size() && text_[pos_] == '(') return Call(std::move(name), start);
      n->kind = TReportExpr::Name;
      n->name = std::move(name);
      return n;
    }
    Fail("unexpected '" + CharAt(pos_) + "'");
  }

  // For an unknown name or a wrong argument count, pos_ is reset to the start of the name, so the
  // reported position points at the function rather than its arguments.
  std::unique_ptr<TReportExpr> Call(std::string name, size_t start) {
    const TFunctionInfo* info = FindReportFunction(Upper(name));
    if (!info) {
      pos_ = start;
      Fail("unknown function '" + name + "'");
    }
    ++pos_;  // "("
    Enter();
    auto n = std::make_unique<TReportExpr>();
    // The stored name is in upper case, which CallReportFunction compares against.
    n->kind = info->aggregate ? TReportExpr::Aggregate : TReportExpr::Call;
    n->name = Upper(name);
    // "F()" gives no arguments; otherwise comma-separated full expressions are read.
    if (!Eat(")")) {
      do n->args.push_back(Or());
      while (Eat(","));
      if (!Eat(")")) Fail("')' is missing");
    }
    --depth_;
    n = Deepen(std::move(n));
    // Counts are checked only after the arguments are parsed, so a syntax error inside them is
    // reported first.
    if (int(n->args.size()) < info->minArgs || int(n->args.size()) > info->maxArgs) {
      pos_ = start;
      Fail(name + " takes " + (info->minArgs == info->maxArgs ? std::to_string(info->minArgs)
                                                              : std::to_string(info->minArgs) + " to " + std::to_string(info->maxArgs)) +
           " arguments");
    }
    // Aggregates are numbered in the order their calls finish parsing, so an aggregate inside
    // another aggregate's argument is registered first. The list holds raw pointers into the
    // returned tree, which stay valid only while that tree lives.
    if (n->kind == TReportExpr::Aggregate && aggregates_) {
      n->aggregateId = int(aggregates_->size());
      aggregates_->push_back(n.get());
    }
    return n;
  }

  // A quote inside text is written doubled: 'it''s' gives it's. Starts with pos_ on the opening
  // quote and leaves pos_ after the closing one.
  std::string QuotedText() {
    std::string out;
    for (++pos_; pos_ < text_.size(); ++pos_) {
      if (text_[pos_] == '\'') {
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
          out += '\'';
          ++pos_;
          continue;
        }
        ++pos_;
        return out;
      }
      out += text_[pos_];
    }
    Fail("the closing quote is missing");
  }

  // Reads digits with an optional single fractional part. No sign or exponent is read here, so in
  // "1e3" the 'e' is left to be reported as unexpected.
  double NumberLiteral() {
    const size_t start = pos_;
    while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    return std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
  }

  // text_ is a view, so the compiled text must outlive the parser. pos_ is a byte offset into it.
  std::string_view text_;
  size_t base_;
  TAggregateList* aggregates_;
  size_t pos_ = 0;
  int depth_ = 0;
};

// Characters (UTF-8 lead bytes) up to offset, counting from 1.
int CharPosition(std::string_view text, size_t offset) {
  // Counts each byte before offset that is not a UTF-8 continuation byte, starting at 1. For
  // example, an error at byte 3 of "hé+" is reported at position 3.
  int chars = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++chars;
  return chars;
}

[[noreturn]] void Raise(std::string_view text, const SyntaxError& e, const std::string& object, const std::string& key) {
  throw EReportError(object, key, "syntax error at position " + std::to_string(CharPosition(text, e.offset)) + ": " + e.detail);
}

// The end of a bracketed expression starting at open: the matching "]",
// skipping quoted text and inner [name]s.
size_t MatchingBracket(std::string_view text, size_t open) {
  // depth counts open brackets, and a quote skips to its closing quote so brackets inside text do
  // not count. In "[IIF(a, '[', [b])]" the quoted '[' is skipped and [b] raises then lowers depth,
  // leaving the last ']' as the match. An unclosed quote gives npos.
  int depth = 0;
  for (size_t i = open; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      const size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos) return std::string_view::npos;
      i = close;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      if (--depth == 0) return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

// True when any segment holds an expression; false for text with none, or for empty text.
bool TTextTemplate::HasExpressions() const {
  for (const auto& s : segments)
    if (s.expr) return true;
  return false;
}

// Splits text into literal segments and [expression] segments. Adjacent literal characters collect
// in one segment, which is flushed only before an expression and at the end. "[[" and "]]" stand
// for literal brackets, e.g. "a [[b]] [x]" gives the literal "a [b] " then the expression x. A
// lone ']' outside brackets is kept as text.
TTextTemplate CompileText(std::string_view text, const std::string& object, const std::string& key,
                          TAggregateList* aggregates) {
  TTextTemplate out;
  std::string literal;
  auto flush = [&] {
    if (!literal.empty()) out.segments.push_back({std::move(literal), nullptr});
    literal.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c == '[' || c == ']') && i + 1 < text.size() && text[i + 1] == c) {
      literal += c;
      ++i;
      continue;
    }
    if (c != '[') {
      literal += c;
      continue;
    }
    const size_t close = MatchingBracket(text, i);
    // An unmatched '[' is reported at the bracket itself.
    if (close == std::string_view::npos) Raise(text, {i, "']' is missing"}, object, key);
    try {
      // The parser sees only the text between the brackets. Its base is i + 1, so offsets map back
      // into the full text.
      Parser parser(text.substr(i + 1, close - i - 1), i + 1, aggregates);
      auto expr = parser.ParseAll();
      flush();
      out.segments.push_back({{}, std::move(expr)});
    } catch (const SyntaxError& e) {
      Raise(text, e, object, key);
    }
    // Continues after the matching ']'; the loop's ++i steps past it.
    i = close;
  }
  flush();
  return out;
}

std::unique_ptr<TReportExpr> CompileExpression(std::string_view text, const std::string& object,
                                             const std::string& key, TAggregateList* aggregates) {
  // Blank or empty text gives nullptr rather than a syntax error, so callers must accept a missing
  // expression.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return nullptr;
  try {
    return Parser(text, 0, aggregates).ParseAll();
  } catch (const SyntaxError& e) {
    Raise(text, e, object, key);
  }
}

}  // namespace quillo
