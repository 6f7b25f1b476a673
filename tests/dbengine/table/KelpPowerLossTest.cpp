// Power cuts simulated: a run of appends (some at the head of an index),
// modifies (in place, moving, growing their memo), deletes, batches of
// several of them (one unit each) and a compaction
// is recorded write by write through the engine's file layer; then disk
// states a power cut could leave are built from it (every write before a
// file's last flush, any subset of the later ones in any order, the last
// sector of a write cut part-way) and each is opened. With durable writes
// (the program's setting) no state may fail to open, break a chain, tear a
// record or lose an operation that was flushed whole: the table must be as
// some operation left it, from the last flushed one to the one running.
//
// The suite builds a few hundred states; QUILLO_POWER_LOSS_STATES=10000 (or
// more) builds as many, and also counts what the same run without flushes
// would leave.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "dbengine/rebuild/KelpDBRebuild.h"
#include "dbengine/support/PowerLossStates.h"
#include "dbengine/support/WriteSafetyTable.h"

namespace quillo::testing {
namespace {

namespace fs = std::filesystem;
using TRecords = std::map<int32_t, std::string>;

struct TRecordedRun {
  std::string File;
  TDiskState Initial;
  std::vector<TRecordedEvent> Events;
  std::vector<TRecords> After;  // After[j]: the table once operation j returned (0: before any)
};

TRecordedRun RecordRun(const TempFolder& dir, bool durable) {
  TRecordedRun run;
  run.File = dir / "t.kdb";
  const std::string journal = TKelpDBCompanion::NameFor(run.File);
  CreateDatabase(run.File, {});
  {
    auto io = OpenDatabase(run.File);
    CreateSafetyTable(*io);
  }
  {
    SafetyTable t(run.File);
    for (int k = 0; k < 12; ++k) t.Append("k" + std::to_string(10 + k), 60);
    run.After.push_back(t.Records());
  }
  run.Initial[run.File] = FileBytes(run.File);
  TKelpDBFileIO::SetDurableWritesDefault(durable);
  {
    TFileRecorder recorder({run.File, journal});
    std::mt19937 random(20261213);
    auto t = std::make_unique<SafetyTable>(run.File);
    constexpr int kOps = 36;
    for (int op = 1; op <= kOps; ++op) {
      const int32_t count = t->table->IndexList(0).Count();
      const std::string key = "k" + std::to_string(10 + random() % 80);
      const int kind = op == kOps / 2 ? 9 : int(random() % 7);
      if (kind == 9) {
        t.reset();
        {
          auto io = OpenDatabase(run.File);
          CompactDatabase(*io, "secret");
        }
        // The last connection removed the journal file before the new
        // database was renamed into place; the folder is flushed after the
        // rename, which makes both steps durable. A new journal file starts
        // empty.
        recorder.Replaced(journal, "");
        recorder.Replaced(run.File, FileBytes(run.File));
        t = std::make_unique<SafetyTable>(run.File);
      } else if (kind == 6 && count >= 4) {
        // A batch: one unit of a modify, the same record again (moving, its
        // memo grown) and an append.
        const auto records = t->Records();
        auto it = records.begin();
        std::advance(it, random() % records.size());
        t->io->BeginBatch();
        t->Modify(it->first, key, 20);
        t->Modify(it->first, "a" + key, 500);
        t->Append("b" + key, 40);
        t->io->EndBatch();
      } else if (kind <= 1 || count < 4) {
        t->Append(kind == 0 ? "a" + key : key, int(20 + random() % 200));  // "a..." heads index K
      } else {
        const auto records = t->Records();
        auto it = records.begin();
        std::advance(it, random() % records.size());
        if (kind == 5) {
          t->Delete(it->first);
          recorder.OpEnded(op);
          run.After.push_back(t->Records());
          continue;
        }
        // In place (a short memo), or moving with a memo grown out of its area.
        t->Modify(it->first, kind == 2 ? it->second : key, kind == 4 ? 500 : 20);
      }
      recorder.OpEnded(op);
      run.After.push_back(t->Records());
    }
    t.reset();
    run.Events = recorder.Events();
  }
  TKelpDBFileIO::SetDurableWritesDefault(false);
  return run;
}

// What is wrong with one disk state ("" : nothing).
std::string CheckState(const TRecordedRun& run, const TPowerCut& cut, const TempFolder& scratch) {
  const std::string file = scratch / "t.kdb", journal = TKelpDBCompanion::NameFor(file);
  fs::remove(file);
  fs::remove(journal);
  for (const auto& [name, bytes] : cut.Disk) WriteFile(name == run.File ? file : journal, bytes);
  std::string problem;
  const std::string error = ErrorOf([&] {
    SafetyTable t(file);
    const std::string walk = WalkChains(file);
    if (!walk.empty()) {
      problem = "broken chain: " + walk;
      return;
    }
    const TRecords records = t.Records();
    for (const auto& [id, key] : records)
      if (key.empty()) problem = "torn record " + std::to_string(id);
    if (!problem.empty()) return;
    for (int j = cut.LastFlushedOp; j <= cut.LastStartedOp && j < int(run.After.size()); ++j)
      if (run.After[std::size_t(j)] == records) return;
    problem = "not as any operation from " + std::to_string(cut.LastFlushedOp) + " to " +
              std::to_string(cut.LastStartedOp) + " left it";
  });
  return error.empty() ? problem : "unopenable: " + error;
}

struct TSweep {
  int States = 0;
  std::map<std::string, int> Problems;  // first words of each problem -> count
  std::string FirstProblem;
};

TSweep Sweep(const TRecordedRun& run, int states) {
  TSweep sweep;
  TempFolder scratch;
  TPowerCutGenerator cuts(run.Initial, run.Events, 42);
  const std::size_t points = run.Events.size() + 1;
  for (int s = 0; s < states; ++s) {
    // Every cut point in turn, each time with another choice of what landed.
    const std::size_t at = std::size_t(s) % points;
    const std::string problem = CheckState(run, cuts.At(at), scratch);
    ++sweep.States;
    if (problem.empty()) continue;
    ++sweep.Problems[problem.substr(0, problem.find(':'))];
    if (sweep.FirstProblem.empty()) sweep.FirstProblem = "after event " + std::to_string(at) + ": " + problem;
  }
  return sweep;
}

int StatesWanted() {
  const char* wanted = std::getenv("QUILLO_POWER_LOSS_STATES");
  return wanted ? std::max(1, std::atoi(wanted)) : 0;
}

std::string Summary(const TSweep& sweep) {
  std::string out = std::to_string(sweep.States) + " states";
  for (const auto& [kind, n] : sweep.Problems) out += ", " + kind + ": " + std::to_string(n);
  return out;
}

TEST(KelpPowerLoss, WithDurableWritesEveryStateOpensWholeAndKeepsWhatWasFlushed) {
  TempFolder dir;
  const TRecordedRun run = RecordRun(dir, true);
  ASSERT_GT(run.Events.size(), 200u);
  const int states = StatesWanted() ? StatesWanted() : 300;
  const TSweep sweep = Sweep(run, states);
  std::printf("power cuts with durable writes: %s (%zu recorded events)\n", Summary(sweep).c_str(), run.Events.size());
  EXPECT_TRUE(sweep.Problems.empty()) << Summary(sweep) << "; first " << sweep.FirstProblem;
}

// Only on demand: what the engine's default (no flush) would leave.
TEST(KelpPowerLoss, WithoutFlushesForComparison) {
  if (!StatesWanted()) GTEST_SKIP() << "set QUILLO_POWER_LOSS_STATES to count";
  TempFolder dir;
  const TRecordedRun run = RecordRun(dir, false);
  const TSweep sweep = Sweep(run, StatesWanted());
  std::printf("power cuts without flushes: %s (%zu recorded events)\n", Summary(sweep).c_str(), run.Events.size());
}

}  // namespace
}  // namespace quillo::testing
