/*
 * Compiles patterns with PCRE2 and runs searches on them. CompileRegex serves RegexCode objects
 * from a per-thread least-recently-used cache keyed by options and pattern text. A RegexMatcher
 * holds one code, one subject view and one match-data block, and Find searches from a byte offset
 * with PCRE2_NOTEMPTY. Patterns with back-references are compiled with automatic callouts, so
 * ChargeStep can cap the work of a single search. When the subject is not valid UTF-8, Find
 * switches the matcher for good to a lazily compiled lenient form of the same pattern.
 */
#include "core/text/RegexFunctionsEngine.h"

#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace quillo::regex {
namespace {

constexpr std::size_t kCacheCapacity = 256;
// PCRE2's own default match limit, applied to a whole search of a budgeted pattern.
constexpr std::uint64_t kSearchBudget = 10'000'000;

// Holds the state of one search run; Find resets it before every pcre2_match call.
struct SearchBudget {
  std::uint64_t spent = 0;
  PCRE2_SIZE lastPosition = 0;
};

int ChargeStep(pcre2_callout_block* block, void* data) {
  auto* budget = static_cast<SearchBudget*>(data);
  PCRE2_SIZE position = block->current_position;
  // Each callout costs 1 plus the distance from the previous position. For example, from 5 the
  // positions 9 and then 2 cost 1+4 and then 1+7, so backtracking over long stretches pays for the
  // distance it covers.
  budget->spent += 1 + (position > budget->lastPosition ? position - budget->lastPosition
                                                        : budget->lastPosition - position);
  budget->lastPosition = position;
  // A negative return aborts the match with that code, which Find then raises as ERegExError.
  return budget->spent > kSearchBudget ? PCRE2_ERROR_MATCHLIMIT : 0;
}

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  // A negative result means PCRE2 has no message for the code.
  if (n < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

std::uint32_t CompileOptions(TRegExOptions options) {
  std::uint32_t flags = PCRE2_UTF;
  if (options & preCaseLess) flags |= PCRE2_CASELESS;
  if (options & preMultiLine) flags |= PCRE2_MULTILINE;
  if (options & preSingleLine) flags |= PCRE2_DOTALL;
  if (options & preExtended) flags |= PCRE2_EXTENDED;
  if (options & preAnchored) flags |= PCRE2_ANCHORED;
  if (options & preUnGreedy) flags |= PCRE2_UNGREEDY;
  return flags;
}

pcre2_code* Compile(std::string_view pattern, std::uint32_t flags) {
  if (pattern.empty())
    throw ERegExError("TPerlRegEx.Compile() - Please specify a regular expression in RegEx first");
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  // With PCRE2_NEWLINE_ANY, any Unicode newline sequence ends a line for ^, $ and the dot.
  pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   flags, &error, &offset, context);
  // The compiled code does not need the context after compilation, so it is freed at once.
  pcre2_compile_context_free(context);
  if (code == nullptr) {
    throw ERegExError("TPerlRegEx.Compile() - Error in regex at offset " + std::to_string(offset) +
                      ": " + ErrorText(error));
  }
  return code;
}

bool HasBackReferences(const pcre2_code* code) {
  std::uint32_t highest = 0;
  pcre2_pattern_info(code, PCRE2_INFO_BACKREFMAX, &highest);
  return highest > 0;
}

std::shared_ptr<const RegexCode> CompileUncached(std::string_view pattern, TRegExOptions options) {
  pcre2_code* code = Compile(pattern, CompileOptions(options));
  // Automatic callouts are a compile option, so a pattern with back-references is compiled a
  // second time with them added; other patterns pay no callout cost.
  bool budgeted = HasBackReferences(code);
  if (budgeted) {
    pcre2_code_free(code);
    code = Compile(pattern, CompileOptions(options) | PCRE2_AUTO_CALLOUT);
  }
  // Without the JIT (unsupported platform) matching falls back to the interpreter.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  // The RegexCode takes ownership of code and frees it in its destructor.
  return std::make_shared<const RegexCode>(code, std::string(pattern), options, budgeted);
}

// PCRE2's UTF-8 error codes are negative and contiguous, running from ERR1 down to ERR21.
bool IsUtfError(int rc) { return rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21; }

// Least-recently-used cache, one per thread so that no lock is needed.
class CodeCache {
 public:
  std::shared_ptr<const RegexCode> Get(std::string_view pattern, TRegExOptions options) {
    // The key is one byte holding the options' low six bits followed by the pattern, so the same
    // pattern under different options gets separate entries; key_ is reused to avoid an allocation
    // on each lookup.
    key_.assign(1, static_cast<char>(options & 0x3F));
    key_.append(pattern);
    auto found = index_.find(key_);
    if (found != index_.end()) {
      // splice moves the hit to the front without copying, and the iterator stored in index_ stays
      // valid.
      order_.splice(order_.begin(), order_, found->second);
      return found->second->second;
    }
    // Compiling before eviction means a pattern that fails to compile throws and leaves the cache
    // unchanged.
    auto code = CompileUncached(pattern, options);
    if (order_.size() >= kCacheCapacity) {
      // The back of order_ is the entry used least recently.
      index_.erase(order_.back().first);
      order_.pop_back();
    }
    order_.emplace_front(key_, code);
    index_.emplace(key_, order_.begin());
    return code;
  }

 private:
  using Entry = std::pair<std::string, std::shared_ptr<const RegexCode>>;
  std::list<Entry> order_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::string key_;
};

}  // namespace

RegexCode::RegexCode(pcre2_code* code, std::string pattern, TRegExOptions options, bool budgeted)
    : code_(code), pattern_(std::move(pattern)), options_(options), budgeted_(budgeted) {
  // The capture count is read once, so GroupSet can bound-check group numbers.
  pcre2_pattern_info(code_, PCRE2_INFO_CAPTURECOUNT, &captureCount_);
}

RegexCode::~RegexCode() {
  pcre2_code_free(code_);
  pcre2_code_free(lenient_);
}

pcre2_code* RegexCode::LenientCode() const {
  // Not JIT-compiled: PCRE2 10.42's JIT misses look-behind matches followed by
  // non-ASCII text under PCRE2_MATCH_INVALID_UTF; the interpreter gets them right.
  std::call_once(lenientOnce_, [this] {
    // lenient_ is built at most once per RegexCode, on first need; call_once makes concurrent
    // first calls wait for that single build.
    lenient_ = Compile(pattern_, CompileOptions(options_) | PCRE2_MATCH_INVALID_UTF |
                                     (budgeted_ ? PCRE2_AUTO_CALLOUT : 0));
  });
  return lenient_;
}

int RegexCode::GroupNumber(std::string_view name) const {
  std::string text(name);
  int n = pcre2_substring_number_from_name(code_, reinterpret_cast<PCRE2_SPTR>(text.c_str()));
  if (n == PCRE2_ERROR_NOUNIQUESUBSTRING) {
    // A name used by several groups (?J): take the first of them.
    PCRE2_SPTR first = nullptr;
    PCRE2_SPTR last = nullptr;
    int size = pcre2_substring_nametable_scan(code_, reinterpret_cast<PCRE2_SPTR>(text.c_str()),
                                              &first, &last);
    // A name-table entry starts with the group number in two bytes, high byte first.
    if (size > 0 && first != nullptr) n = (first[0] << 8) | first[1];
  }
  return n > 0 ? n : -1;
}

std::shared_ptr<const RegexCode> CompileRegex(std::string_view pattern, TRegExOptions options) {
  // Each thread has its own cache; a code that is evicted stays alive through the shared_ptr held
  // by any matcher still using it.
  thread_local CodeCache cache;
  return cache.Get(pattern, options);
}

RegexMatcher::RegexMatcher(std::shared_ptr<const RegexCode> code, std::string_view subject)
    : code_(std::move(code)),
      subject_(subject),
      active_(code_->Code()),
      matchData_(pcre2_match_data_create_from_pattern(code_->Code(), nullptr)),
      ovector_(pcre2_get_ovector_pointer(matchData_)) {
  // Only budgeted patterns get a match context; a null context means PCRE2's defaults and no
  // callouts.
  if (code_->Budgeted()) budgetContext_ = pcre2_match_context_create(nullptr);
}

RegexMatcher::~RegexMatcher() {
  pcre2_match_context_free(budgetContext_);
  pcre2_match_data_free(matchData_);
}

bool RegexMatcher::Find(std::size_t from) {
  // from may equal the subject's size; anything beyond it finds nothing.
  if (from > subject_.size()) return false;
  SearchBudget budget;
  auto run = [&](std::uint32_t extra) {
    // Checking the subject on every search would make a walk over a page quadratic.
    if (subjectChecked_) extra |= PCRE2_NO_UTF_CHECK;
    if (budgetContext_ != nullptr) {
      // The budget restarts at zero for every run, with lastPosition set to the search's start.
      budget = SearchBudget{0, from};
      pcre2_set_callout(budgetContext_, ChargeStep, &budget);
    }
    return pcre2_match(active_, reinterpret_cast<PCRE2_SPTR>(subject_.data()), subject_.size(),
                       from, PCRE2_NOTEMPTY | extra, matchData_, budgetContext_);
  };
  int rc = run(0);
  // After a UTF-8 error, every later search on this matcher uses the lenient code.
  if (IsUtfError(rc)) {
    active_ = code_->LenientCode();
    subjectChecked_ = true;  // the lenient form never checks
    rc = run(0);
  } else if (from == 0) {
    subjectChecked_ = true;  // a search from the start checked the whole subject
  }
  // The JIT's stack is small; the interpreter keeps its backtracking on the heap.
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT) rc = run(PCRE2_NO_JIT);
  // A partial result counts as no match.
  if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) return false;
  if (rc < 0) throw ERegExError("Error in regex match: " + ErrorText(rc));
  return true;
}

bool RegexMatcher::GroupSet(std::uint32_t n) const {
  if (n > code_->CaptureCount()) return false;
  // An unset group's start is PCRE2_UNSET; numbers above the capture count return false before the
  // ovector is read.
  return ovector_[2 * n] != PCRE2_UNSET;
}

std::string_view RegexMatcher::Group(std::uint32_t n) const {
  if (!GroupSet(n)) return {};
  return subject_.substr(ovector_[2 * n], ovector_[2 * n + 1] - ovector_[2 * n]);
}

}  // namespace quillo::regex
