// Tidying of raw captured pages (ZLHTMLStr) beside a plain byte loop that only
// drops line feeds and tabs (the floor) and beside the three replace-all passes
// that define the tidying (the reference); a long blank run inside one line,
// through which both must stay linear. Then the rule interpreter: a
// 25-step set on a tidied 1 MB detail page beside a plain PCRE2 pass of its
// patterns, and a list page cut into blocks. Last the delivered rules over the
// hand-made marketplace pages of the tests, grown to 1 MB.
#include <benchmark/benchmark.h>

#include <string>

#include "AuthoredPages.h"
#include "CollectionBenchRules.h"
#include "DeliveredProgram.h"
#include "core/datamodule/DataM.h"
#include "core/delivered/DeliveredRules.h"
#include "core/text/PageTidy.h"
#include "integration/collection/FormRuleTarget.h"
#include "integration/collection/RecordingRuleTarget.h"
#include "integration/collection/RuleRun.h"
#include "integration/collection/RuleTables.h"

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

// The delivered program with the goods text built from titles and
// quantities and the short-name table open as a collection run keeps it.
struct CollectionProgram : benchsupport::DeliveredProgram {
  CollectionProgram() : DeliveredProgram("collection") {
    form.IECCB11.SetChecked(true);
    form.IECCB4.SetChecked(true);
    dm->OpenTable(dm->SPJCQ, dm->DatabasePath(), "sptable", "", "ID", false);
  }
  ~CollectionProgram() { dm->SPJCQ.Close(); }
};

// Each iteration runs the steps over the page into a cleared order form.
void RunStepsOnClearedForm(benchmark::State& state, CollectionProgram& p, const std::string& page,
                           const std::vector<quillo::TRuleStep>& steps) {
  quillo::TFormRuleTarget target(*p.dm);
  for (auto _ : state) {
    quillo::ClearOrderForm(*p.dm);
    quillo::TRuleRun run;
    run.Page = page;
    quillo::RunRuleSteps(steps, run, target);
  }
  state.counters["lines"] = static_cast<double>(p.dm->FHDataSet.RecordCount());
}

// The same with the order form as the target, each run on a cleared form.
void BM_DetailSetForm(benchmark::State& state) {
  CollectionProgram p;
  const std::string page = collectbench::DetailPage(kPageBytes);
  const std::vector<quillo::TRuleStep> steps = collectbench::DetailSteps();
  RunStepsOnClearedForm(state, p, page, steps);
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

// ---- the delivered rules over the hand-made marketplace pages ----

// The marketplace detail page grown to 1 MB or 5 MB (300 goods rows, its
// scripts repeated) as GetHtml collects it, without the save: tidied, its set chosen
// among the delivered rows, the set's steps read and run into the order form.
void BM_AuthoredDetailCollect(benchmark::State& state) {
  CollectionProgram p;
  const std::string raw = collectbench::GrownDetailPage(static_cast<std::size_t>(state.range(0)));
  quillo::TFormRuleTarget target(*p.dm);
  for (auto _ : state) {
    quillo::ClearOrderForm(*p.dm);
    quillo::TRuleRun run;
    run.Page = quillo::ZLHTMLStr(raw, true);
    const std::string choice = quillo::GetMBH(*p.dm, run.Page);
    const std::vector<quillo::TRuleStep> steps = quillo::ReadRuleSteps(*p.dm, std::stoi(choice));
    quillo::RunRuleSteps(steps, run, target);
  }
  state.counters["lines"] = static_cast<double>(p.dm->FHDataSet.RecordCount());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * raw.size()));
}

// Only the steps of the chosen set, over the tidied page.
void BM_AuthoredDetailSteps(benchmark::State& state) {
  CollectionProgram p;
  const std::string page =
      quillo::ZLHTMLStr(collectbench::GrownDetailPage(static_cast<std::size_t>(state.range(0))), true);
  const std::vector<quillo::TRuleStep> steps = quillo::ReadRuleSteps(*p.dm, std::stoi(quillo::GetMBH(*p.dm, page)));
  RunStepsOnClearedForm(state, p, page, steps);
}

// The peer: each pattern of the chosen set compiled once and run over the
// same tidied page.
void BM_AuthoredDetailPlainPcre2(benchmark::State& state) {
  CollectionProgram p;
  const std::string page =
      quillo::ZLHTMLStr(collectbench::GrownDetailPage(static_cast<std::size_t>(state.range(0))), true);
  const collectbench::PlainPcre2Pass pass(
      quillo::ReadRuleSteps(*p.dm, std::stoi(quillo::GetMBH(*p.dm, page))));
  std::vector<std::string> matches;
  for (auto _ : state) benchmark::DoNotOptimize(pass.Run(page, matches));
  state.counters["matches"] = static_cast<double>(matches.size());
}

// The set choice over every delivered rule row, on the tidied 1 MB page.
void BM_AuthoredGetMBH(benchmark::State& state) {
  CollectionProgram p;
  const std::string page = quillo::ZLHTMLStr(collectbench::GrownDetailPage(kPageBytes), true);
  for (auto _ : state) benchmark::DoNotOptimize(quillo::GetMBH(*p.dm, page));
}

// The peer: every page test of the delivered rows (address and the two
// further tests of each set) compiled once and tried once over the page.
void BM_AuthoredGetMBHPlainPcre2(benchmark::State& state) {
  const std::string page = quillo::ZLHTMLStr(collectbench::GrownDetailPage(kPageBytes), true);
  std::vector<quillo::TRuleStep> tests;
  for (const quillo::TRuleSetSource& set : quillo::DeliveredRuleData().sets) {
    for (const std::string* t : {&set.row.PageUrl, &set.row.PageTjStr1, &set.row.PageTjStr2}) {
      if (!t->empty()) tests.push_back(collectbench::Step("-", *t, "M", "", "", "N"));
    }
  }
  const collectbench::PlainPcre2Pass pass(tests);
  for (auto _ : state) benchmark::DoNotOptimize(pass.RunFirst(page));
  state.counters["tests"] = static_cast<double>(tests.size());
}

// The order form as the target, without the save of each block.
class FormWithoutSave : public quillo::TFormRuleTarget {
 public:
  using TFormRuleTarget::TFormRuleTarget;
  void BlockFinish(const quillo::TRuleRun& /*run*/) override { ++finished; }
  int finished = 0;
};

// The page of several orders grown to n blocks of 5 KB (200 blocks: 1 MB),
// every block collected into the order form; the saves are left out (they
// are BM_SaveOrder of bench_order_save, into 10 000 and 100 000 orders).
void BM_AuthoredBlocks(benchmark::State& state) {
  CollectionProgram p;
  const int blocks = static_cast<int>(state.range(0));
  const std::string page = quillo::ZLHTMLStr(collectbench::GrownMultiOrderPage(blocks, 5 << 10), true);
  const std::vector<quillo::TRuleStep> steps = quillo::ReadRuleSteps(*p.dm, std::stoi(quillo::GetMBH(*p.dm, page)));
  FormWithoutSave target(*p.dm);
  for (auto _ : state) {
    quillo::ClearOrderForm(*p.dm);
    quillo::TRuleRun run;
    run.Page = page;
    target.finished = 0;
    quillo::RunRuleSteps(steps, run, target);
    if (target.finished != blocks) state.SkipWithError("blocks not all collected");
  }
  state.counters["per_block_us"] = benchmark::Counter(
      static_cast<double>(blocks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_AuthoredBlocksPlainPcre2(benchmark::State& state) {
  CollectionProgram p;
  const std::string page = quillo::ZLHTMLStr(collectbench::GrownMultiOrderPage(200, 5 << 10), true);
  const collectbench::PlainPcre2Pass pass(quillo::ReadRuleSteps(*p.dm, std::stoi(quillo::GetMBH(*p.dm, page))));
  std::vector<std::string> matches;
  for (auto _ : state) benchmark::DoNotOptimize(pass.Run(page, matches));
  state.counters["matches"] = static_cast<double>(matches.size());
}

}  // namespace

BENCHMARK(BM_DetailSetRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailSetPlainPcre2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetailSetForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksRecording)->RangeMultiplier(2)->Range(25, 200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlocksPlainPcre2)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuthoredDetailCollect)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuthoredDetailSteps)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuthoredDetailPlainPcre2)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuthoredGetMBH)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AuthoredGetMBHPlainPcre2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AuthoredBlocks)->RangeMultiplier(2)->Range(25, 200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AuthoredBlocksPlainPcre2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZLHTMLStr)->RangeMultiplier(2)->Range(256 << 10, 4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrFloor)->RangeMultiplier(2)->Range(256 << 10, 4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrThreePasses)->RangeMultiplier(4)->Range(256 << 10, 4 << 20)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrBlankRun)->RangeMultiplier(4)->Range(4 << 10, 64 << 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZLHTMLStrThreePassesBlankRun)->RangeMultiplier(4)->Range(4 << 10, 64 << 10)->Unit(benchmark::kMicrosecond);
