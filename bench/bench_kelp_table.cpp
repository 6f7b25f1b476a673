// Tables as datasets at the size the program must stay quick at (100 000
// orders): opening a table, walking every record through the fields, and
// editing one record, beside a plain in-memory walk as the floor.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dbengine/KelpDB.h"

namespace {

using namespace quillo;

// Shared by the fill loop and the items-processed counters, so the walk rate is per stored record.
constexpr int kRows = 100000;

// Builds the encrypted, indexed table file once in its own folder, and deletes the folder on
// destruction; Open gives each benchmark its own table handle over that file.
struct Orders {
  std::filesystem::path dir;
  std::string file;

  Orders() {
    // The process id keeps runs that happen at the same time from sharing a folder.
    dir = std::filesystem::temp_directory_path() / ("kelp-table-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    file = (dir / "orders.kdb").string();
    TKelpDBFileIO creator;
    creator.CreateDatabase(file, {.CompressBlob = true, .CompressLevel = 1, .Encrypt = true, .Password = "bench"});  // as the program's files
    TKelpDBFileIO io;
    io.Open(file, mtDisk, false);
    // The file was created with password "bench", so the password is checked before any table or
    // index is created.
    io.CheckPassword("bench");
    io.CreateTable("fhm", {{"ID", ftAutoInc, 0, 0}, {"BH", ftString, 20, 0}, {"SEL", ftBoolean, 0, 0},
                           {"JE", ftFloat, 0, 0}});
    io.CreateIndex("fhm", "ByBH", 0, {"BH"});
    io.Close();
    auto t = Open();
    // The 100 000 appends are bracketed by BeginUpdate and EndUpdate.
    t->BeginUpdate();
    for (int i = 0; i < kRows; ++i) {
      t->Append();
      // BH is 1000000 + (i*7919)%kRows, e.g. i=13 gives "BH1002947", so records are appended out
      // of BH order and the ByBH index holds an order of its own.
      t->FieldByName("BH").SetAsString("BH" + std::to_string(1000000 + (i * 7919) % kRows));
      t->FieldByName("JE").SetAsFloat(i * 0.5);
      t->Post();
    }
    t->EndUpdate();
  }
  ~Orders() {
    std::error_code ec;
    // The error_code overload lets a failed cleanup pass quietly instead of throwing from a
    // destructor.
    std::filesystem::remove_all(dir, ec);
  }
  std::unique_ptr<TKelpTable> Open(const std::string& index = "") const {
    auto t = std::make_unique<TKelpTable>();
    t->SetName("fhm");
    t->SetDatabaseName(file);
    t->SetPassword("bench");
    t->SetTableName("fhm");
    t->SetIndexName(index);
    t->Open();
    return t;
  }
};

const Orders& Data() {
  // Built on the first call and shared by every benchmark after it; it is removed at program exit.
  static Orders orders;
  return orders;
}

void BM_OpenTableByIndex(benchmark::State& state) {
  const Orders& data = Data();
  // Only the second, indexed open is timed; this handle stays open for the whole loop.
  auto keep = data.Open();  // the table I/O stays loaded, as in the program
  for (auto _ : state) {
    auto t = data.Open("ByBH");
    benchmark::DoNotOptimize(t->RecordCount());
  }
}
BENCHMARK(BM_OpenTableByIndex)->Unit(benchmark::kMillisecond);

void BM_WalkAllRecords(benchmark::State& state) {
  auto t = Data().Open("ByBH");
  // Field references are looked up once, so the loop times reading values and not finding fields.
  TField& bh = t->FieldByName("BH");
  TField& je = t->FieldByName("JE");
  for (auto _ : state) {
    double sum = 0;
    std::size_t chars = 0;
    t->DisableControls();
    for (t->First(); !t->Eof(); t->Next()) {
      chars += bh.AsString().size();
      sum += je.AsFloat();
    }
    t->EnableControls();
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_WalkAllRecords)->Unit(benchmark::kMillisecond);

// The floor: the same values walked in a plain vector.
void BM_WalkFloor(benchmark::State& state) {
  struct Row {
    std::string bh;
    double je;
  };
  std::vector<Row> rows;
  // Each floor BH is "BH" plus seven digits, the same length as each table value, so chars sums
  // the same count.
  for (int i = 0; i < kRows; ++i) rows.push_back({"BH" + std::to_string(1000000 + i), i * 0.5});
  for (auto _ : state) {
    double sum = 0;
    std::size_t chars = 0;
    for (const Row& r : rows) {
      std::string copy = r.bh;
      chars += copy.size();
      sum += r.je;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(chars);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_WalkFloor)->Unit(benchmark::kMillisecond);

// Ticking one order: move to it, edit one field, post.
void BM_TickOneRecord(benchmark::State& state) {
  auto t = Data().Open();
  // The fixed seed makes every run tick the same sequence of records.
  std::mt19937 rng(7);
  // Record numbers run from 1 to kRows.
  std::uniform_int_distribution<int> pick(1, kRows);
  bool value = true;
  for (auto _ : state) {
    t->SetRecNo(pick(rng));
    t->Edit();
    t->FieldByName("SEL").SetAsBoolean(value);
    t->Post();
    // Alternating the value makes each Post write a change.
    value = !value;
  }
}
BENCHMARK(BM_TickOneRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
