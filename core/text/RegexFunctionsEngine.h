#pragma once
// PCRE2 underneath the regular-expression text functions: compiled patterns
// (cached by pattern and options) and a matcher that walks the non-empty matches
// of one subject from left to right.
#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/text/RegexOptions.h"

namespace quillo::regex {

// One compiled pattern; shared so that a cache eviction never frees a pattern in use.
class RegexCode {
 public:
  RegexCode(pcre2_code* code, std::string pattern, TRegExOptions options, bool budgeted);
  ~RegexCode();
  RegexCode(const RegexCode&) = delete;
  RegexCode& operator=(const RegexCode&) = delete;

  // The JIT-compiled form, for subjects that are valid UTF-8.
  pcre2_code* Code() const { return code_; }
  // A form in which bytes that are not UTF-8 simply never match; compiled on
  // first use, since program text is UTF-8 and needs it only after a fault.
  pcre2_code* LenientCode() const;
  std::uint32_t CaptureCount() const { return captureCount_; }
  // Number of the named group, or -1 when the pattern has no group of that name.
  int GroupNumber(std::string_view name) const;
  // Patterns with back-references are compiled with callouts so that a search
  // can be held to a work budget (see RegexMatcher::Find).
  bool Budgeted() const { return budgeted_; }

 private:
  pcre2_code* code_;
  std::string pattern_;
  TRegExOptions options_;
  std::uint32_t captureCount_ = 0;
  bool budgeted_;
  mutable std::once_flag lenientOnce_;
  mutable pcre2_code* lenient_ = nullptr;
};

// Compiles in UTF mode with the "any newline" convention, or returns the cached
// compilation of the same pattern and options. Raises ERegExError with the
// component's texts for an empty or faulty pattern.
std::shared_ptr<const RegexCode> CompileRegex(std::string_view pattern, TRegExOptions options);

// Finds matches of one pattern in one subject; the subject must outlive it.
class RegexMatcher {
 public:
  RegexMatcher(std::shared_ptr<const RegexCode> code, std::string_view subject);
  ~RegexMatcher();
  RegexMatcher(const RegexMatcher&) = delete;
  RegexMatcher& operator=(const RegexMatcher&) = delete;

  // Looks for the next non-empty match at or after the byte offset `from` (the
  // text before it still counts for look-behind). Raises ERegExError when the
  // match gives up on a resource limit. PCRE2's match limit counts per start
  // position, so a back-reference pattern could still take time quadratic in
  // the subject over one search; such patterns get one budget of the same size
  // for the whole search, counting steps and the characters each step moved.
  bool Find(std::size_t from);

  std::size_t Start() const { return ovector_[0]; }
  std::size_t End() const { return ovector_[1]; }
  std::string_view Matched() const { return subject_.substr(Start(), End() - Start()); }
  const RegexCode& Code() const { return *code_; }
  // Whether group n took part in the last match (group 0 is the whole match).
  bool GroupSet(std::uint32_t n) const;
  // Text of group n of the last match; empty when unset or beyond the pattern.
  std::string_view Group(std::uint32_t n) const;

 private:
  std::shared_ptr<const RegexCode> code_;
  std::string_view subject_;
  pcre2_code* active_;       // the code in use: JIT, or lenient after invalid UTF-8
  bool subjectChecked_ = false;  // UTF-8 validity is checked once, not per search
  pcre2_match_data* matchData_;
  const PCRE2_SIZE* ovector_;
  pcre2_match_context* budgetContext_ = nullptr;  // only for budgeted patterns
};

}  // namespace quillo::regex
