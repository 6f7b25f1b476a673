// MatList and RepStr on a 1 MB one-line page beside a plain PCRE2 loop over the
// same page with the same compiled pattern (the floor).
#include <benchmark/benchmark.h>

#ifndef PCRE2_CODE_UNIT_WIDTH
// pcre2.h needs the code unit width before it is included; 8 selects the 8-bit API, which suits
// the UTF-8 bytes of the page.
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <string>
#include <vector>

#include "core/text/RegexFunctions.h"

namespace {

// The lookbehind and lookahead keep the tags out of the match, so group 0 is only the number: `<td
// class="price">105.50</td>` yields 105.50.
const char* const kPricePattern = "(?<=<td class=\"price\">)[\\d.]+(?=</td>)";
const char* const kTagPattern = "<td class=\"(\\w+)\">";
const char* const kTagReplacement = "[$1]";

// A tidied order-list page: one line of table rows, about 1 MB.
const std::string& Page() {
  // Built once, on the first call, which each benchmark makes before its timed loop.
  static const std::string page = [] {
    std::string s = "KVSOFTIE9Shttps://trade.example/list.htmKVSOFTIE9E<table>";
    // Rows are appended until the page reaches 1u << 20 = 1 048 576 bytes, so the last row may
    // overshoot; row 905 is priced 100 + 905 % 900 = 105.50.
    for (int i = 0; s.size() < (1u << 20); ++i) {
      s += "<tr><td class=\"name\">张三" + std::to_string(i) + "</td><td class=\"price\">" +
           std::to_string(100 + i % 900) + ".50</td><td class=\"addr\">浙江省杭州市西湖区文三路" +
           std::to_string(i % 300) + "号</td></tr>";
    }
    return s + "</table>";
  }();
  return page;
}

// The compile context only sets the newline convention for pcre2_compile, so it is freed right
// after.
pcre2_code* CompileFloor(const char* pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  pcre2_set_newline(context, PCRE2_NEWLINE_ANY);
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                   PCRE2_UTF | PCRE2_DOTALL, &error, &offset, context);
  pcre2_compile_context_free(context);
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return code;
}

void BM_MatList(benchmark::State& state) {
  const std::string& page = Page();
  quillo::TRegStrings result;
  for (auto _ : state) {
    quillo::MatList(page, kPricePattern, quillo::preSingleLine, -1, 1, {}, result);
    benchmark::DoNotOptimize(result.data());
  }
  // Counters are read after the loop, so they report the matches of the last iteration.
  state.counters["matches"] = static_cast<double>(result.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_MatListFloor(benchmark::State& state) {
  const std::string& page = Page();
  pcre2_code* code = CompileFloor(kPricePattern);
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
  std::vector<std::string> result;
  for (auto _ : state) {
    result.clear();
    PCRE2_SIZE from = 0;
    // Only the first call checks the 1 MB subject for valid UTF-8; later calls on the same subject
    // skip that check.
    uint32_t check = 0;
    // PCRE2_NOTEMPTY rejects empty matches, so from always moves forward; any non-positive result
    // ends the pass.
    while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(page.data()), page.size(), from,
                       PCRE2_NOTEMPTY | check, md, nullptr) > 0) {
      PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
      result.emplace_back(page, ov[0], ov[1] - ov[0]);
      // The next search starts at this match's end in the same whole subject, so the lookbehind
      // can still see the text before the start offset.
      from = ov[1];
      check = PCRE2_NO_UTF_CHECK;
    }
    benchmark::DoNotOptimize(result.data());
  }
  state.counters["matches"] = static_cast<double>(result.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  pcre2_match_data_free(md);
  pcre2_code_free(code);
}

void BM_RepStr(benchmark::State& state) {
  const std::string& page = Page();
  std::string result;
  for (auto _ : state) {
    result = quillo::RepStr(page, kTagReplacement, kTagPattern, quillo::preSingleLine);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_RepStrFloor(benchmark::State& state) {
  const std::string& page = Page();
  pcre2_code* code = CompileFloor(kTagPattern);
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(code, nullptr);
  std::string result;
  for (auto _ : state) {
    result.clear();
    // Each `<td class="name">` (17 bytes) becomes [name] (6), so the output is shorter than the
    // page and this reservation avoids regrowth.
    result.reserve(page.size());
    PCRE2_SIZE from = 0;
    uint32_t check = 0;
    while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(page.data()), page.size(), from,
                       PCRE2_NOTEMPTY | check, md, nullptr) > 0) {
      PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md);
      // Copies the unmatched text between the previous match's end and this match's start, then
      // writes group 1 (ovector slots 2 and 3) in brackets.
      result.append(page, from, ov[0] - from);
      result += '[';
      result.append(page, ov[2], ov[3] - ov[2]);
      result += ']';
      from = ov[1];
      check = PCRE2_NO_UTF_CHECK;
    }
    result.append(page, from);
    benchmark::DoNotOptimize(result.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
  pcre2_match_data_free(md);
  pcre2_code_free(code);
}

BENCHMARK(BM_MatList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatListFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepStr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepStrFloor)->Unit(benchmark::kMillisecond);

}  // namespace
