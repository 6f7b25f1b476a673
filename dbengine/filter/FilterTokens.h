#pragma once
// The tokenizer of the filter language: blanks (every character below '!') and
// at most one /*...*/ comment before each token, then one of the tokens below.
// Filter texts are UTF-8; every non-ASCII character may stand in a name.
#include <cstddef>
#include <string>
#include <string_view>

namespace quillo {

enum class TExprToken {
  etEnd,
  etSymbol,   // name, keyword, function name, True/False
  etName,     // [field name]
  etLiteral,  // 'text'
  etNumber,
  etLParen,
  etRParen,
  etComma,
  etEQ,
  etNE,
  etLT,
  etLE,
  etGT,
  etGE,
  etADD,
  etSUB,
  etMUL,
  etDIV,
  etLIKE,
  etIN,
};

class TSyntaxParserBase {
 public:
  virtual ~TSyntaxParserBase() = default;

 protected:
  // Starts reading Text from its beginning (no token read yet).
  void SetText(std::string_view NewText);
  virtual void SkipBlanks();
  virtual void NextToken();

  // The current token as messages quote it: 'text', or nothing at the end.
  std::string TokenDisplay() const;
  // The character after blanks at the current position (0 at the end).
  char PeekNonBlank() const;

  std::string Text;
  size_t Pos = 0;
  size_t TokenStart = 0;
  TExprToken Token = TExprToken::etEnd;
  TExprToken PrevToken = TExprToken::etEnd;
  std::string TokenText;  // symbol, name, number text or the text constant's value

 private:
  void ReadLiteral();
  void ReadFieldName();
  void ReadNumber();
  void ReadSymbol();
};

}  // namespace quillo
