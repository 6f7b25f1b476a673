#pragma once
// The replacement text of RepStr, parsed once per pattern into literal pieces
// and group references, then written out for every match.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/text/RegexFunctionsEngine.h"

namespace quillo::regex {

class ReplacementTemplate {
 public:
  ReplacementTemplate(std::string_view replacement, const RegexCode& code);

  // Appends the replacement for the matcher's current match.
  void AppendTo(std::string& out, const RegexMatcher& match) const;

 private:
  enum class CaseChange : std::uint8_t { None, Upper, Lower, First, Initials };
  struct Piece {
    std::string literal;      // used when group < 0
    int group = -1;           // group number, or -1 for a literal
    CaseChange caseChange = CaseChange::None;
  };
  void AddLiteral(std::string_view text);
  void AddGroup(int group, CaseChange caseChange);

  std::vector<Piece> pieces_;
};

}  // namespace quillo::regex
