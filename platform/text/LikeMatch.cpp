#include "platform/text/LikeMatch.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "platform/text/Collation.h"

namespace quillo {
namespace {

using Word = uint64_t;
constexpr std::size_t kBits = 64;

enum class Kind : uint8_t { Percent, Any, Literal };

struct PatternItem {
  Kind kind;
  uint32_t literal;  // index into the distinct literal classes
};

// Reused buffers, so a match allocates nothing once a thread has warmed up.
struct Scratch {
  std::vector<PatternItem> pattern;
  std::vector<uint32_t> literalClasses;
  std::vector<uint32_t> textClasses;
  std::vector<Word> masks;  // per distinct literal: bit i set when text[i] equals it
  std::vector<uint32_t> literalOfClass;  // class -> literal index + 1; kept all 0 between calls
  std::vector<Word> next, cur;
};

void ParsePattern(std::string_view pattern, bool caseInsensitive, char32_t escape, Scratch& sc,
                  std::size_t& fixed) {
  sc.pattern.clear();
  sc.literalClasses.clear();
  fixed = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(pattern.data());
  const auto n = static_cast<int32_t>(pattern.size());
  for (int32_t i = 0; i < n;) {
    UChar32 c;
    U8_NEXT(p, i, n, c);
    bool escaped = false;
    if (escape != 0 && c >= 0 && static_cast<char32_t>(c) == escape && i < n) {
      U8_NEXT(p, i, n, c);
      escaped = true;
    }
    if (c == '%' && !escaped) {
      sc.pattern.push_back({Kind::Percent, 0});
      continue;
    }
    ++fixed;
    if (c == '_' && !escaped) {
      sc.pattern.push_back({Kind::Any, 0});
      continue;
    }
    uint32_t cls = CharCollationClass(c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c),
                                      caseInsensitive);
    auto it = std::find(sc.literalClasses.begin(), sc.literalClasses.end(), cls);
    uint32_t index = static_cast<uint32_t>(it - sc.literalClasses.begin());
    if (it == sc.literalClasses.end()) sc.literalClasses.push_back(cls);
    sc.pattern.push_back({Kind::Literal, index});
  }
}

void BuildMasks(Scratch& sc, std::size_t words) {
  const std::size_t d = sc.literalClasses.size();
  sc.masks.assign(d * words, 0);
  if (d == 0) return;
  const uint32_t maxClass = *std::max_element(sc.literalClasses.begin(), sc.literalClasses.end());
  if (sc.literalOfClass.size() <= maxClass) sc.literalOfClass.resize(maxClass + 1, 0);
  for (std::size_t k = 0; k < d; ++k) sc.literalOfClass[sc.literalClasses[k]] = uint32_t(k + 1);
  const uint32_t* table = sc.literalOfClass.data();
  const std::size_t tableSize = sc.literalOfClass.size();
  for (std::size_t i = 0; i < sc.textClasses.size(); ++i) {
    const uint32_t cls = sc.textClasses[i];
    if (cls >= tableSize) continue;
    const uint32_t k = table[cls];
    if (k != 0) sc.masks[(k - 1) * words + i / kBits] |= Word{1} << (i % kBits);
  }
  for (uint32_t cls : sc.literalClasses) sc.literalOfClass[cls] = 0;
}

}  // namespace

// M(i, j) is "text from i matches pattern from j" under the classic rules:
//   rest of pattern is exactly "%"    -> true
//   text used up                      -> pattern used up too
//   pattern used up                   -> false
//   "%"  -> M(k, j+1) for some k in i .. n-1 (never k = n: the quirk)
//   "_"  -> M(i+1, j+1)
//   else -> text[i] equals pattern[j] and M(i+1, j+1)
// Each column M(., j) is a bit set over i = 0..n, computed from the end of the
// pattern: "_" is a shift, a literal a shift and a mask, a "%" fills every bit
// up to the highest set bit below n of the next column.
bool LikeMatch(std::string_view Text, std::string_view Pattern, bool CaseSensitive, char32_t Escape) {
  thread_local Scratch sc;
  const bool caseInsensitive = !CaseSensitive;

  std::size_t fixed = 0;
  ParsePattern(Pattern, caseInsensitive, Escape, sc, fixed);
  const std::size_t m = sc.pattern.size();
  if (m == 1 && sc.pattern[0].kind == Kind::Percent) return true;

  std::size_t n;
  if (!sc.literalClasses.empty()) {
    Utf8CollationClasses(Text, caseInsensitive, sc.textClasses);
    n = sc.textClasses.size();
  } else {
    sc.textClasses.clear();
    n = static_cast<std::size_t>(Utf8CharCount(Text));
  }
  // Every "_" and literal consumes exactly one text character.
  if (fixed > n) return false;
  if (m == 0) return n == 0;

  const std::size_t words = (n + 1 + kBits - 1) / kBits;
  BuildMasks(sc, words);
  sc.next.assign(words, 0);
  sc.cur.assign(words, 0);
  // Column m: only the used-up text matches the used-up pattern.
  sc.next[n / kBits] = Word{1} << (n % kBits);

  for (std::size_t j = m; j-- > 0;) {
    const PatternItem& item = sc.pattern[j];
    Word any = 0;
    if (j == m - 1 && item.kind == Kind::Percent) {
      std::fill(sc.cur.begin(), sc.cur.end(), ~Word{0});
      sc.cur[words - 1] = ~Word{0} >> (kBits - 1 - n % kBits);  // bits up to n
      any = 1;
    } else if (item.kind == Kind::Percent) {
      // Highest k < n with next[k]; bit n of next is left out.
      std::fill(sc.cur.begin(), sc.cur.end(), 0);
      for (std::size_t w = words; w-- > 0;) {
        Word v = sc.next[w];
        if (w == n / kBits) v &= (Word{1} << (n % kBits)) - 1;
        if (v == 0) continue;
        const std::size_t top = kBits - 1 - static_cast<std::size_t>(std::countl_zero(v));
        sc.cur[w] = top == kBits - 1 ? ~Word{0} : (Word{1} << (top + 1)) - 1;
        for (std::size_t u = 0; u < w; ++u) sc.cur[u] = ~Word{0};
        any = 1;
        break;
      }
    } else {
      const Word* mask =
          item.kind == Kind::Literal ? sc.masks.data() + item.literal * words : nullptr;
      for (std::size_t w = 0; w < words; ++w) {
        Word shifted = sc.next[w] >> 1;
        if (w + 1 < words) shifted |= sc.next[w + 1] << (kBits - 1);
        if (mask) shifted &= mask[w];
        sc.cur[w] = shifted;
        any |= shifted;
      }
    }
    // A column with no match cannot lead to one further left.
    if (!any) return false;
    sc.next.swap(sc.cur);
  }
  return (sc.next[0] & 1) != 0;
}

}  // namespace quillo
