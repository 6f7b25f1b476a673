#include "platform/text/Collation.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillo {
namespace {

// Chinese with its default (pinyin) order; named here so that neither the
// process locale nor ICU's default locale can change it.
constexpr const char* kCollationLocale = "zh_CN";

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

CollatorPtr OpenCollator(UColAttributeValue strength) {
  UErrorCode err = U_ZERO_ERROR;
  CollatorPtr c(ucol_open(kCollationLocale, &err));
  if (U_FAILURE(err)) throw std::runtime_error("Chinese collation unavailable");
  ucol_setStrength(c.get(), strength);
  // ICU's Chinese tailoring moves Han characters before every other script;
  // the desktop platform this stands in for keeps digits and Latin letters
  // first and Han characters (still in pinyin order) after them.
  const int32_t noReorder[] = {UCOL_REORDER_CODE_NONE};
  ucol_setReorderCodes(c.get(), noReorder, 1, &err);
  if (U_FAILURE(err)) throw std::runtime_error("Chinese collation unavailable");
  return c;
}

// Opening a tailored collator parses its rules; cloning is much cheaper, so
// each thread clones these once. The full collator (tertiary strength) orders
// everything; comparisons without case fold the texts' case first and then
// use it, so they ignore case and nothing else (full-width and half-width
// forms stay different). The secondary-strength one only answers quickly
// for texts that differ before the tertiary level, where case folding
// changes nothing.
const UCollator* Master(bool secondary) {
  static const CollatorPtr full = OpenCollator(UCOL_TERTIARY);
  static const CollatorPtr upToSecondary = OpenCollator(UCOL_SECONDARY);
  return secondary ? upToSecondary.get() : full.get();
}

CollatorPtr Clone(const UCollator* master) {
  UErrorCode err = U_ZERO_ERROR;
  CollatorPtr c(ucol_clone(master, &err));
  if (U_FAILURE(err)) throw std::runtime_error("Chinese collation unavailable");
  return c;
}

// Collator objects are not shared between threads.
UCollator* ThreadCollator(bool secondary = false) {
  thread_local CollatorPtr full = Clone(Master(false));
  thread_local CollatorPtr upToSecondary = Clone(Master(true));
  return secondary ? upToSecondary.get() : full.get();
}

int Sign(UCollationResult r) { return r == UCOL_LESS ? -1 : (r == UCOL_EQUAL ? 0 : 1); }

int Collate(UCollator* collator, std::string_view A, std::string_view B) {
  UErrorCode err = U_ZERO_ERROR;
  UCollationResult r = ucol_strcollUTF8(collator, A.data(), static_cast<int32_t>(A.size()), B.data(),
                                        static_cast<int32_t>(B.size()), &err);
  if (U_FAILURE(err)) throw std::runtime_error("text comparison failed");
  return Sign(r);
}

char32_t FoldChar(char32_t ch) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(ch), U_FOLD_CASE_DEFAULT));
}

// The text with each character's case folded (ill-formed bytes become U+FFFD,
// as the collator reads them), in out; the text itself when folding changes
// nothing, the usual case for Chinese texts, which then costs one scan.
std::string_view FoldCase(std::string_view text, std::string& out) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto n = static_cast<int32_t>(text.size());
  int32_t i = 0;
  // The first character that folding would change.
  while (i < n) {
    const uint8_t b = s[i];
    if (b < 0x80) {
      if (b >= 'A' && b <= 'Z') break;
      ++i;
      continue;
    }
    // U+3000..U+9FFF (CJK punctuation, kana, Han) have no case.
    if (b >= 0xE3 && b <= 0xE9 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
      i += 3;
      continue;
    }
    const int32_t at = i;
    UChar32 c;
    U8_NEXT(s, i, n, c);
    if (c < 0 || FoldChar(static_cast<char32_t>(c)) != static_cast<char32_t>(c)) {
      i = at;
      break;
    }
  }
  if (i == n) return text;
  out.assign(text.data(), static_cast<std::size_t>(i));
  while (i < n) {
    const uint8_t b = s[i];
    if (b < 0x80) {
      out.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b));
      ++i;
      continue;
    }
    UChar32 c;
    U8_NEXT(s, i, n, c);
    const UChar32 folded = c < 0 ? 0xFFFD : static_cast<UChar32>(FoldChar(static_cast<char32_t>(c)));
    uint8_t units[4];
    int32_t len = 0;
    U8_APPEND_UNSAFE(units, len, folded);
    out.append(reinterpret_cast<const char*>(units), static_cast<std::size_t>(len));
  }
  return out;
}

// Byte length of the first `chars` characters of a UTF-8 text.
std::size_t PrefixBytes(std::string_view text, int chars) {
  const auto* s = reinterpret_cast<const uint8_t*>(text.data());
  const auto n = static_cast<int32_t>(text.size());
  int32_t i = 0;
  for (int k = 0; k < chars && i < n; ++k) U8_FWD_1(s, i, n);
  return static_cast<std::size_t>(i);
}

// Sort key of a UTF-16 text, without its terminating NUL.
void SortKeyOf(const UCollator* coll, const UChar* text, int32_t len, std::string& out) {
  out.resize(out.capacity() < 32 ? 32 : out.capacity());
  auto* buf = reinterpret_cast<uint8_t*>(out.data());
  int32_t need = ucol_getSortKey(coll, text, len, buf, static_cast<int32_t>(out.size()));
  if (need > static_cast<int32_t>(out.size())) {
    out.resize(static_cast<std::size_t>(need));
    buf = reinterpret_cast<uint8_t*>(out.data());
    need = ucol_getSortKey(coll, text, len, buf, need);
  }
  out.resize(need > 0 ? static_cast<std::size_t>(need - 1) : 0);
}

// Per-thread numbering of character classes by their single-character sort key.
// A table over the Basic Multilingual Plane (every character GBK can hold)
// makes the usual lookup one load.
class CharClasses {
 public:
  explicit CharClasses(bool caseInsensitive)
      : caseInsensitive_(caseInsensitive), bmp_(0x10000, 0) {}

  uint32_t Of(char32_t ch) {
    if (ch < 0x10000) [[likely]] {
      uint32_t id = bmp_[ch];
      if (id != 0) [[likely]] return id;
    }
    return Slow(ch);
  }

 private:
  [[gnu::noinline]] uint32_t Slow(char32_t ch) {
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) ch = 0xFFFD;
    if (ch < 0x10000) {
      uint32_t& slot = bmp_[ch];
      if (slot == 0) slot = Compute(ch);
      return slot;
    }
    auto it = astral_.find(ch);
    if (it != astral_.end()) return it->second;
    uint32_t id = Compute(ch);
    astral_.emplace(ch, id);
    return id;
  }

  uint32_t Compute(char32_t ch) {
    if (caseInsensitive_) ch = FoldChar(ch);
    UChar units[2];
    int32_t len = 0;
    UBool error = false;
    U16_APPEND(units, len, 2, static_cast<UChar32>(ch), error);
    (void)error;  // every valid code point fits in two units
    SortKeyOf(ThreadCollator(), units, len, key_);
    auto [it, inserted] = ids_.try_emplace(key_, static_cast<uint32_t>(ids_.size() + 1));
    return it->second;
  }

  bool caseInsensitive_;
  std::vector<uint32_t> bmp_;  // 0 = not computed yet; surrogates always 0
  std::unordered_map<char32_t, uint32_t> astral_;
  std::unordered_map<std::string, uint32_t> ids_;
  std::string key_;
};

}  // namespace

int CompareLocaleTexts(std::string_view A, std::string_view B, bool CaseInsensitive) {
  // Equal bytes are equal under every strength; most key and filter
  // comparisons end here without entering the collator.
  if (A == B) return 0;
  if (!CaseInsensitive) return Collate(ThreadCollator(), A, B);
  // Texts that differ before the tertiary level compare so whatever their
  // case; only the others need folding.
  if (int c = Collate(ThreadCollator(true), A, B)) return c;
  thread_local std::string foldedA, foldedB;
  A = FoldCase(A, foldedA);
  B = FoldCase(B, foldedB);
  return A == B ? 0 : Collate(ThreadCollator(), A, B);
}

int CompareDBStrings(std::string_view S1, std::string_view S2, bool Partial, int Length,
                     bool CaseInsensitive) {
  if (Partial && Length >= 0) {
    S1 = S1.substr(0, PrefixBytes(S1, Length));
    S2 = S2.substr(0, PrefixBytes(S2, Length));
  }
  return CompareLocaleTexts(S1, S2, CaseInsensitive);
}

int Utf8CharCount(std::string_view Text) {
  const auto* s = reinterpret_cast<const uint8_t*>(Text.data());
  const auto n = static_cast<int32_t>(Text.size());
  int count = 0;
  for (int32_t i = 0; i < n; ++count) U8_FWD_1(s, i, n);
  return count;
}

namespace {

// Sort keys of short texts, remembered per thread by the text they were made
// from: index keys repeat their provinces, couriers, shops, states and empty
// texts, and a look-up costs a fraction of making the key. One place per
// text (by its hash), taken over by the next text that lands there, so the
// memo never grows; long texts (addresses, titles) rarely repeat and are
// not kept.
class SortKeyMemo {
 public:
  static constexpr std::size_t kLongestText = 64;
  struct Entry {
    bool Used = false;
    std::string Text, Key;
  };
  Entry& PlaceOf(std::string_view text) {
    return entries_[std::hash<std::string_view>{}(text) & (entries_.size() - 1)];
  }

 private:
  std::vector<Entry> entries_ = std::vector<Entry>(1024);
};

}  // namespace

std::string CollationSortKey(std::string_view Text, bool CaseInsensitive) {
  thread_local std::string folded;
  // Folding comes first, so both kinds of key are the full collator's key of
  // the text as given here: one memo serves both.
  if (CaseInsensitive) Text = FoldCase(Text, folded);
  SortKeyMemo::Entry* place = nullptr;
  if (Text.size() <= SortKeyMemo::kLongestText) {
    thread_local SortKeyMemo memo;
    place = &memo.PlaceOf(Text);
    if (place->Used && place->Text == Text) return place->Key;
  }
  thread_local std::u16string wide;
  wide.resize(Text.size() + 1);
  int32_t len = 0;
  UErrorCode err = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(wide.data()), static_cast<int32_t>(wide.size()),
                       &len, Text.data(), static_cast<int32_t>(Text.size()), 0xFFFD, nullptr,
                       &err);
  if (U_FAILURE(err)) throw std::runtime_error("text conversion failed");
  std::string key;
  SortKeyOf(ThreadCollator(), reinterpret_cast<const UChar*>(wide.data()), len, key);
  if (place) {
    place->Used = true;
    place->Text.assign(Text);
    place->Key.assign(key);
  }
  return key;
}

namespace {

CharClasses& ThreadCharClasses(bool caseInsensitive) {
  thread_local CharClasses sensitive(false);
  thread_local CharClasses insensitive(true);
  return caseInsensitive ? insensitive : sensitive;
}

}  // namespace

uint32_t CharCollationClass(char32_t Ch, bool CaseInsensitive) {
  return ThreadCharClasses(CaseInsensitive).Of(Ch);
}

void Utf8CollationClasses(std::string_view Text, bool CaseInsensitive, std::vector<uint32_t>& Out) {
  CharClasses& classes = ThreadCharClasses(CaseInsensitive);
  Out.clear();
  Out.reserve(Text.size());  // never fewer bytes than characters
  const auto* s = reinterpret_cast<const uint8_t*>(Text.data());
  const auto n = static_cast<int32_t>(Text.size());
  for (int32_t i = 0; i < n;) {
    // ASCII and the three-byte form of Han characters decode inline.
    const uint8_t b = s[i];
    if (b < 0x80) {
      Out.push_back(classes.Of(b));
      ++i;
      continue;
    }
    if ((b & 0xF0) == 0xE0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
      const char32_t c = (char32_t(b & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) |
                         char32_t(s[i + 2] & 0x3F);
      if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) {
        Out.push_back(classes.Of(c));
        i += 3;
        continue;
      }
    }
    UChar32 c;
    U8_NEXT(s, i, n, c);
    Out.push_back(classes.Of(c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c)));
  }
}

}  // namespace quillo
