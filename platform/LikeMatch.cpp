#include "platform/LikeMatch.h"

#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

#include "platform/Collation.h"

namespace quillo {
namespace {

enum class Kind : uint8_t { Percent, Any, Literal };

struct PatternItem {
  Kind kind;
  uint32_t cls;  // collation class of a literal
};

// Reused buffers, so a match allocates nothing once a thread has warmed up.
struct Scratch {
  std::vector<char32_t> text;
  std::vector<uint32_t> textCls;
  std::vector<PatternItem> pattern;
  std::vector<uint8_t> next, cur;
};

void Decode(std::string_view s, std::vector<char32_t>& out) {
  out.clear();
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const auto n = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(p, i, n, c);
    out.push_back(c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c));
  }
}

}  // namespace

// M(i, j) is "text from i matches pattern from j" under the classic rules:
//   rest of pattern is exactly "%"    -> true
//   text used up                      -> pattern used up too
//   pattern used up                   -> false
//   "%"  -> M(k, j+1) for some k in i .. n-1 (never k = n: the quirk)
//   "_"  -> M(i+1, j+1)
//   else -> text[i] equals pattern[j] and M(i+1, j+1)
// Computed column by column from the end of the pattern; a "%" column is a
// running OR over the next column, so each cell costs O(1).
bool LikeMatch(std::string_view Text, std::string_view Pattern, bool CaseSensitive) {
  thread_local Scratch sc;
  const bool caseInsensitive = !CaseSensitive;

  Decode(Pattern, sc.text);  // decode the pattern through the text buffer first
  sc.pattern.clear();
  std::size_t fixed = 0;
  bool hasLiteral = false;
  for (char32_t c : sc.text) {
    if (c == U'%') {
      sc.pattern.push_back({Kind::Percent, 0});
    } else if (c == U'_') {
      sc.pattern.push_back({Kind::Any, 0});
      ++fixed;
    } else {
      sc.pattern.push_back({Kind::Literal, CharCollationClass(c, caseInsensitive)});
      ++fixed;
      hasLiteral = true;
    }
  }
  const std::size_t m = sc.pattern.size();
  if (m == 1 && sc.pattern[0].kind == Kind::Percent) return true;

  Decode(Text, sc.text);
  const std::size_t n = sc.text.size();
  // Every "_" and literal consumes exactly one text character.
  if (fixed > n) return false;
  if (m == 0) return n == 0;

  if (hasLiteral) {
    sc.textCls.resize(n);
    for (std::size_t i = 0; i < n; ++i) sc.textCls[i] = CharCollationClass(sc.text[i], caseInsensitive);
  }

  sc.next.assign(n + 1, 0);
  sc.cur.assign(n + 1, 0);
  sc.next[n] = 1;  // column m: only the used-up text matches the used-up pattern
  for (std::size_t j = m; j-- > 0;) {
    const PatternItem& item = sc.pattern[j];
    uint8_t any = 0;
    if (j == m - 1 && item.kind == Kind::Percent) {
      for (std::size_t i = 0; i <= n; ++i) sc.cur[i] = 1;
      any = 1;
    } else {
      sc.cur[n] = 0;
      switch (item.kind) {
        case Kind::Percent: {
          uint8_t run = 0;
          for (std::size_t i = n; i-- > 0;) {
            run |= sc.next[i];
            sc.cur[i] = run;
          }
          any = run;
          break;
        }
        case Kind::Any:
          for (std::size_t i = 0; i < n; ++i) {
            sc.cur[i] = sc.next[i + 1];
            any |= sc.cur[i];
          }
          break;
        case Kind::Literal:
          for (std::size_t i = 0; i < n; ++i) {
            sc.cur[i] = sc.next[i + 1] && sc.textCls[i] == item.cls;
            any |= sc.cur[i];
          }
          break;
      }
    }
    // A column with no match cannot lead to one further left.
    if (!any) return false;
    sc.next.swap(sc.cur);
  }
  return sc.next[0] != 0;
}

}  // namespace quillo
