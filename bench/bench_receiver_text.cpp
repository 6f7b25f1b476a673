// Copied receiver blocks collected into order-head rows: 10 000 texts of the
// marketplace's receiver format through GetHtmlToDB (tidying, the choice of
// the class-A set, its eight steps, the fields of a memory dataset with the
// `fhm` layout), with the rule tables held for the run as the import holds
// them, and read anew for every text. The floor: the same texts cut at their
// commas by one JIT-compiled PCRE2 pattern and the pieces sorted into the six
// fields by their digits, no dataset.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "DeliveredProgram.h"
#include "core/schema/SchemaDataSet.h"
#include "dbengine/dataset/MemoryDataSet.h"
#include "integration/collection/CollectionEngine.h"

namespace {

constexpr int kTexts = 10000;

// Builds the test texts: a name, an 11-digit mobile, a landline when i%3==0, a street address with
// house number i%500, and a six-digit postcode unless i%4==1, joined by a fullwidth comma for odd
// i and an ASCII comma for even i. For example, i=1 gives only name, mobile and address, while i=0
// has all five pieces.
std::vector<std::string> ReceiverTexts(int count) {
  const char* names[] = {"张三", "李四", "王小五", "Zhao Liu", "欧阳娜娜"};
  const char* places[] = {"浙江省 杭州市 西湖区 文三路", "广东省 深圳市 南山区 科技园路", "北京市 北京市 海淀区 中关村大街",
                          "四川省 成都市 武侯区 天府大道"};
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* comma = i % 2 ? "，" : ",";
    std::string t = std::string(names[i % 5]) + comma + "13" + std::to_string(800000000 + i) + comma;
    if (i % 3 == 0) t += "0571-" + std::to_string(88000000 + i) + comma;
    t += std::string(places[i % 4]) + std::to_string(i % 500) + "号";
    if (i % 4 != 1) t += std::string(comma) + std::to_string(310000 + i % 1000);
    texts.push_back(std::move(t));
  }
  return texts;
}

// The delivered program with the collection engine over its data module.
struct Program : benchsupport::DeliveredProgram {
  Program() : DeliveredProgram("receiver") {
    engine = std::make_unique<quillo::TCollectionEngine>(*dm);
    quillo::CreateDataSetLike(rows, quillo::DeliveredTableSchema("fhm"));
  }
  // Resetting the engine here ends it before rows is destroyed; without this, rows, declared
  // later, would be destroyed first.
  ~Program() { engine.reset(); }

  std::unique_ptr<quillo::TCollectionEngine> engine;
  quillo::TMemoryDataSet rows;
};

// The hold flag keeps the rule tables for the whole run, or leaves them to be read anew for each
// text. Only the filling of rows is timed, because emptying the dataset is paused out.
void Collect(benchmark::State& state, bool hold) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> texts = ReceiverTexts(count);
  Program p;
  if (hold) p.dm->HoldRuleTables();
  for (auto _ : state) {
    state.PauseTiming();
    p.rows.EmptyDataSet();
    state.ResumeTiming();
    for (const std::string& text : texts) {
      p.rows.Append();
      p.dm->GetHtmlToDB(p.rows, text);
      p.rows.Post();
    }
  }
  if (hold) p.dm->ReleaseRuleTables();
  p.rows.Last();
  // rows is emptied at the start of each iteration, so this checks only the last iteration's count
  // and its last record.
  if (p.rows.RecordCount() != count || p.rows.FieldByName("SName").AsString().empty())
    state.SkipWithError("texts not collected");
  // The counter counts texts per iteration as a rate and inverts it, so it reports time per text.
  state.counters["per_text_us"] = benchmark::Counter(static_cast<double>(count),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_ReceiverGetHtmlToDBHeld(benchmark::State& state) { Collect(state, true); }
void BM_ReceiverGetHtmlToDBRead(benchmark::State& state) { Collect(state, false); }

struct Fields {
  std::string name, mobile, phone, address, code;
};

// Returns false for an empty remainder, so an empty piece is never taken as a number. A dash
// counts as a digit, so "0571-88000000" passes.
bool AllDigits(const std::string& s, std::size_t from = 0) {
  if (s.size() <= from) return false;
  for (std::size_t i = from; i < s.size(); ++i) {
    if ((s[i] < '0' || s[i] > '9') && s[i] != '-') return false;
  }
  return true;
}

void BM_ReceiverPlainPcre2(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<std::string> texts = ReceiverTexts(count);
  int error = 0;
  PCRE2_SIZE offset = 0;
  const char* comma = "\\s*[，,]\\s*";
  // PCRE2_UTF makes the fullwidth comma inside the class one character instead of separate bytes.
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(comma), PCRE2_ZERO_TERMINATED, PCRE2_UTF, &error,
                                   &offset, nullptr);
  if (!code) throw std::runtime_error("pattern");
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  std::vector<Fields> out;
  std::vector<std::string> pieces;
  for (auto _ : state) {
    out.clear();
    for (const std::string& text : texts) {
      pieces.clear();
      PCRE2_SIZE from = 0;
      // The pattern needs a comma, so every match is non-empty and from always moves forward.
      while (pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), from, 0, data, nullptr) > 0) {
        const PCRE2_SIZE* v = pcre2_get_ovector_pointer(data);
        pieces.emplace_back(text, from, v[0] - from);
        from = v[1];
      }
      // The text after the last comma becomes the final piece.
      pieces.emplace_back(text, from);
      Fields f;
      f.name = pieces[0];
      std::size_t i = 1;
      // Digit pieces directly after the name are sorted by length: 11 characters go to mobile and
      // anything else to phone. The landline, at 13 characters, becomes phone.
      for (; i < pieces.size() && AllDigits(pieces[i]); ++i) (pieces[i].size() == 11 ? f.mobile : f.phone) = pieces[i];
      // The size test leaves at least one piece for the address. For i=0 the pieces are name,
      // mobile, phone, address and code, so i=3 and 5>4 takes the code. For i=1, size 3 is not
      // greater than 3.
      if (pieces.size() > i + 1 && pieces.back().size() == 6 && AllDigits(pieces.back())) {
        f.code = pieces.back();
        pieces.pop_back();
      }
      for (; i < pieces.size(); ++i) f.address += pieces[i];
      out.push_back(std::move(f));
    }
    benchmark::DoNotOptimize(out.data());
  }
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  // out holds only the last iteration's results.
  if (out.size() != static_cast<std::size_t>(count) || out.back().name.empty()) state.SkipWithError("not split");
  state.counters["per_text_us"] = benchmark::Counter(static_cast<double>(count),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

}  // namespace

// Each run is repeated, and only mean, median and deviation are reported. The run that reads the
// tables anew is repeated three times instead of five.
BENCHMARK(BM_ReceiverGetHtmlToDBHeld)->Arg(kTexts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_ReceiverGetHtmlToDBRead)->Arg(kTexts)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly();
BENCHMARK(BM_ReceiverPlainPcre2)->Arg(kTexts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
