// Tidying of raw captured pages (ZLHTMLStr) beside a plain byte loop that only
// drops line feeds and tabs (the floor) and beside the three replace-all passes
// that define the tidying (the reference); a long blank run inside one line,
// through which both must stay linear.
#include <benchmark/benchmark.h>

#include <string>

#include "core/PageTidy.h"

namespace {

// A raw capture as the browser hands it over: indented lines ending in CR LF,
// blank lines, tabs, Chinese text.
std::string RawPage(std::size_t bytes) {
  std::string s = "KVSOFTIE9Shttps://trade.example/detail.htm?id=1KVSOFTIE9E\r\n<html>\r\n<body>\r\n";
  for (int i = 0; s.size() < bytes; ++i) {
    s += "    <tr class=\"order-item\">\r\n\t\t<td class=\"name\">  宝贝标题" + std::to_string(i) +
         "  </td>\r\n\t\t<td class=\"price\">" + std::to_string(100 + i % 900) +
         ".50</td>   \r\n\r\n\t\t<td>收货人：张三 ，13800000000 ，浙江省 杭州市 西湖区</td>\r\n    </tr>\r\n";
  }
  return s + "</body>\r\n</html>\r\n";
}

// A text with one line holding a run of blanks of the given length.
std::string LongBlankRun(std::size_t run) {
  return "<td>a" + std::string(run, ' ') + "b</td>\r\n<td>c</td>";
}

std::string Floor(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\n' && c != '\t') out.push_back(c);
  }
  return out;
}

void BM_ZLHTMLStr(benchmark::State& state) {
  const std::string page = RawPage(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quillo::ZLHTMLStr(page, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_ZLHTMLStrFloor(benchmark::State& state) {
  const std::string page = RawPage(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(Floor(page));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_ZLHTMLStrThreePasses(benchmark::State& state) {
  const std::string page = RawPage(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quillo::ZLHTMLStrThreePasses(page, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_ZLHTMLStrBlankRun(benchmark::State& state) {
  const std::string text = LongBlankRun(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quillo::ZLHTMLStr(text, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ZLHTMLStrThreePassesBlankRun(benchmark::State& state) {
  const std::string text = LongBlankRun(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(quillo::ZLHTMLStrThreePasses(text, true));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK(BM_ZLHTMLStr)->RangeMultiplier(2)->Range(256 << 10, 4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrFloor)->RangeMultiplier(2)->Range(256 << 10, 4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrThreePasses)->RangeMultiplier(4)->Range(256 << 10, 4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrBlankRun)->RangeMultiplier(4)->Range(4 << 10, 64 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrThreePassesBlankRun)->RangeMultiplier(4)->Range(4 << 10, 64 << 10)->Unit(benchmark::kMicrosecond);
