/*
 * Splits a filter text into tokens one at a time for the expression parser built on
 * TSyntaxParserBase. SetText resets the position. Each NextToken call skips blanks and at most one
 * comment, then picks a reader by the first character: quote, bracket, digit or sign, name start,
 * or an operator. TokenText carries the token's text, with a text constant's doubled quotes
 * already undone, and PrevToken lets a '-' tell a negative number from subtraction.
 */
#include "dbengine/filter/FilterTokens.h"

#include "platform/files/DatabaseError.h"
#include "platform/text/DateTime.h"
#include "platform/text/SameText.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsLetter(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); }
bool IsWide(char C) { return static_cast<unsigned char>(C) >= 0x80; }
bool IsSymbolStart(char C) { return IsLetter(C) || C == '_' || IsWide(C); }
bool IsSymbolChar(char C) {
  // '.', '[' and ']' may continue a name, so T.Name or A[1] read as one symbol; '[' cannot start
  // one, because NextToken sends it to ReadFieldName.
  return IsSymbolStart(C) || IsDigit(C) || C == '.' || C == '[' || C == ']';
}


[[noreturn]] void InvalidCharacter(std::string_view Character) {
  DatabaseError("Invalid filter expression character: '" + std::string(Character) + "'");
}

// The whole UTF-8 character starting at Pos, for messages.
std::string_view CharacterAt(std::string_view Text, size_t Pos) {
  size_t End = Pos + 1;
  while (End < Text.size() && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80) ++End;
  return Text.substr(Pos, End - Pos);
}

}  // namespace

void TSyntaxParserBase::SetText(std::string_view NewText) {
  Text.assign(NewText);
  Pos = 0;
  TokenStart = 0;
  Token = TExprToken::etEnd;
  PrevToken = TExprToken::etEnd;
  TokenText.clear();
}

void TSyntaxParserBase::SkipBlanks() {
  while (Pos < Text.size() && IsBlank(Text[Pos])) ++Pos;
  if (Pos + 1 < Text.size() && Text[Pos] == '/' && Text[Pos + 1] == '*') {
    // The comment ends at its first '*', which must be followed by '/'.
    const size_t Star = Text.find('*', Pos + 2);
    if (Star == std::string::npos) InvalidCharacter("/");
    if (Star + 1 >= Text.size() || Text[Star + 1] != '/') InvalidCharacter("*");
    Pos = Star + 2;
    while (Pos < Text.size() && IsBlank(Text[Pos])) ++Pos;
  }
}

// Looks past blanks only, not past a comment, and moves nothing.
char TSyntaxParserBase::PeekNonBlank() const {
  size_t P = Pos;
  while (P < Text.size() && IsBlank(Text[P])) ++P;
  return P < Text.size() ? Text[P] : '\0';
}

std::string TSyntaxParserBase::TokenDisplay() const {
  if (Token == TExprToken::etEnd) return "nothing";
  return "'" + TokenText + "'";
}

void TSyntaxParserBase::NextToken() {
  // PrevToken must be saved before reading, since the sign rule below looks at the token just
  // before this one.
  PrevToken = Token;
  SkipBlanks();
  TokenStart = Pos;
  TokenText.clear();
  if (Pos >= Text.size()) {
    Token = TExprToken::etEnd;
    return;
  }
  const char C = Text[Pos];
  // A '-' starts a number unless an operand or ')' comes before it: in "A -1" it is subtraction,
  // while in "A = -1", in "(-1" and at the very start it begins the number -1.
  const bool MinusStartsNumber =
      C == '-' && PrevToken != TExprToken::etSymbol && PrevToken != TExprToken::etName &&
      PrevToken != TExprToken::etNumber && PrevToken != TExprToken::etLiteral &&
      PrevToken != TExprToken::etRParen;
  if (C == '\'') return ReadLiteral();
  if (C == '[') return ReadFieldName();
  if (IsDigit(C) || MinusStartsNumber) return ReadNumber();
  if (IsSymbolStart(C)) return ReadSymbol();

  auto Single = [&](TExprToken Kind, size_t Length) {
    Token = Kind;
    TokenText.assign(Text, Pos, Length);
    Pos += Length;
  };
  // Next is '\0' past the end, so a final '<' or '>' reads as a one-character operator.
  const char Next = Pos + 1 < Text.size() ? Text[Pos + 1] : '\0';
  switch (C) {
    case '(': return Single(TExprToken::etLParen, 1);
    case ')': return Single(TExprToken::etRParen, 1);
    case ',': return Single(TExprToken::etComma, 1);
    case '=': return Single(TExprToken::etEQ, 1);
    case '+': return Single(TExprToken::etADD, 1);
    case '-': return Single(TExprToken::etSUB, 1);
    case '*': return Single(TExprToken::etMUL, 1);
    case '/': return Single(TExprToken::etDIV, 1);
    case '<':
      if (Next == '>') return Single(TExprToken::etNE, 2);
      if (Next == '=') return Single(TExprToken::etLE, 2);
      return Single(TExprToken::etLT, 1);
    case '>':
      if (Next == '=') return Single(TExprToken::etGE, 2);
      return Single(TExprToken::etGT, 1);
    default: InvalidCharacter(CharacterAt(Text, Pos));
  }
}

void TSyntaxParserBase::ReadLiteral() {
  size_t P = Pos + 1;
  for (;;) {
    const size_t Quote = Text.find('\'', P);
    if (Quote == std::string::npos) DatabaseError("Unterminated string constant");
    TokenText.append(Text, P, Quote - P);
    // Two quotes in a row stand for one quote inside the constant, so 'O''Brien' yields O'Brien; a
    // single quote ends it.
    if (Quote + 1 < Text.size() && Text[Quote + 1] == '\'') {
      TokenText.push_back('\'');
      P = Quote + 2;
      continue;
    }
    Pos = Quote + 1;
    break;
  }
  Token = TExprToken::etLiteral;
}

void TSyntaxParserBase::ReadFieldName() {
  // The name ends at the first ']', with no escape for it, and "[]" gives an empty name.
  const size_t Close = Text.find(']', Pos + 1);
  if (Close == std::string::npos) DatabaseError("Unterminated field name");
  TokenText.assign(Text, Pos + 1, Close - Pos - 1);
  Pos = Close + 1;
  Token = TExprToken::etName;
}

void TSyntaxParserBase::ReadNumber() {
  // The decimal separator comes from the platform's format settings, so which characters a number
  // may hold changes with them.
  const char Separator = FormatSettings().DecimalSeparator;
  const size_t Start = Pos;
  ++Pos;  // a digit or the leading '-'
  while (Pos < Text.size()) {
    const char C = Text[Pos];
    const char Before = Text[Pos - 1];
    // The token text is not checked here: digits, E or e, separators and a sign right after E are
    // gathered, so "1E+5" is one token.
    if (IsDigit(C) || C == 'E' || C == 'e' || C == Separator ||
        ((C == '+' || C == '-') && (Before == 'E' || Before == 'e')))
      ++Pos;
    else
      break;
  }
  // With a ',' separator, "1, 2" is a list of two numbers.
  if (Separator == ',' && Text[Pos - 1] == ',' && Pos - 1 > Start && Pos < Text.size() &&
      IsBlank(Text[Pos]))
    --Pos;
  TokenText.assign(Text, Start, Pos - Start);
  Token = TExprToken::etNumber;
}

void TSyntaxParserBase::ReadSymbol() {
  const size_t Start = Pos;
  while (Pos < Text.size() && IsSymbolChar(Text[Pos])) ++Pos;
  TokenText.assign(Text, Start, Pos - Start);
  // LIKE and IN, in any case, get tokens of their own; every other word, AND and OR included,
  // stays etSymbol for the parser to tell apart.
  if (SameText(TokenText, "LIKE"))
    Token = TExprToken::etLIKE;
  else if (SameText(TokenText, "IN"))
    Token = TExprToken::etIN;
  else
    Token = TExprToken::etSymbol;
}

}  // namespace quillo
