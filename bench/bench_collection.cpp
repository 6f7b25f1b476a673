// Tidying of raw captured pages (ZLHTMLStr) beside a plain byte loop that only
// drops line feeds and tabs (the floor) and beside the three replace-all passes
// that define the tidying (the reference); a long blank run inside one line,
// through which both must stay linear. Then the rule interpreter: a
// 25-step set on a tidied 1 MB detail page beside a plain PCRE2 pass of its
// patterns, and a list page cut into blocks.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "CollectionBenchRules.h"
#include "core/DataM.h"
#include "core/DeliveredDatabases.h"
#include "core/PageTidy.h"
#include "integration/collection/FormRuleTarget.h"
#include "integration/collection/RecordingRuleTarget.h"
#include "integration/collection/RuleRun.h"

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

// ---- the rule interpreter ----

constexpr std::size_t kPageBytes = 1 << 20;

// The detail set over the page with a target that records every hand-over.
void BM_DetailSetRecording(benchmark::State& state) {
  const std::string page = collectbench::DetailPage(kPageBytes);
  const std::vector<quillo::TRuleStep> steps = collectbench::DetailSteps();
  quillo::TRecordingRuleTarget target;
  for (auto _ : state) {
    quillo::TRuleRun run;
    run.Page = page;
    target.Clear();
    quillo::RunRuleSteps(steps, run, target);
    benchmark::DoNotOptimize(target.HandOvers().data());
  }
  state.counters["handovers"] = static_cast<double>(target.HandOvers().size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_DetailSetPlainPcre2(benchmark::State& state) {
  const std::string page = collectbench::DetailPage(kPageBytes);
  const collectbench::PlainPcre2Pass pass(collectbench::DetailSteps());
  std::vector<std::string> matches;
  for (auto _ : state) benchmark::DoNotOptimize(pass.Run(page, matches));
  state.counters["matches"] = static_cast<double>(matches.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

// The same with the order form as the target: a data module over a program
// folder with the delivered files, the goods text built from titles and
// quantities, each run on a cleared form.
void BM_DetailSetForm(benchmark::State& state) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("quillo-collection-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  quillo::WriteDeliveredDatabases(folder.string());
  {
    quillo::TProgramState program;
    program.ExePath = folder.string() + "/";
    quillo::TMainFormState form;
    form.IECCB11.SetChecked(true);
    form.IECCB4.SetChecked(true);
    quillo::TWindowRefs windows;
    quillo::TDataModule1 dm(program, form, windows);
    dm.OpenTable(dm.SPJCQ, dm.DatabasePath(), "sptable", "", "ID", false);
    const std::string page = collectbench::DetailPage(kPageBytes);
    const std::vector<quillo::TRuleStep> steps = collectbench::DetailSteps();
    quillo::TFormRuleTarget target(dm);
    for (auto _ : state) {
      quillo::ClearOrderForm(dm);
      quillo::TRuleRun run;
      run.Page = page;
      quillo::RunRuleSteps(steps, run, target);
    }
    state.counters["lines"] = static_cast<double>(dm.FHDataSet.RecordCount());
    dm.SPJCQ.Close();
  }
  fs::remove_all(folder);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPageBytes));
}

// A 1 MB list page of n blocks, every block collected (recording target).
void BM_BlocksRecording(benchmark::State& state) {
  const int blocks = static_cast<int>(state.range(0));
  const std::string page = collectbench::ListPage(kPageBytes, blocks);
  const std::vector<quillo::TRuleStep> steps = collectbench::ListSteps();
  quillo::TRecordingRuleTarget target;
  target.EveryBlock = true;
  for (auto _ : state) {
    quillo::TRuleRun run;
    run.Page = page;
    target.Clear();
    target.BlockFinishes = 0;
    quillo::RunRuleSteps(steps, run, target);
    if (target.BlockFinishes != blocks) state.SkipWithError("blocks not all collected");
  }
  state.counters["per_block_us"] = benchmark::Counter(
      static_cast<double>(blocks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_BlocksPlainPcre2(benchmark::State& state) {
  const std::string page = collectbench::ListPage(kPageBytes, static_cast<int>(state.range(0)));
  const collectbench::PlainPcre2Pass pass(collectbench::ListSteps());
  std::vector<std::string> matches;
  for (auto _ : state) benchmark::DoNotOptimize(pass.Run(page, matches));
}

}  // namespace

BENCHMARK(BM_DetailSetRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailSetPlainPcre2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailSetForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksRecording)->RangeMultiplier(2)->Range(25, 200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksPlainPcre2)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZLHTMLStr)->RangeMultiplier(2)->Range(256 << 10, 4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrFloor)->RangeMultiplier(2)->Range(256 << 10, 4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrThreePasses)->RangeMultiplier(4)->Range(256 << 10, 4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrBlankRun)->RangeMultiplier(4)->Range(4 << 10, 64 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrThreePassesBlankRun)->RangeMultiplier(4)->Range(4 << 10, 64 << 10)->Unit(benchmark::kMicrosecond);
