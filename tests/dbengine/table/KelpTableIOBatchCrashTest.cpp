// A batch under one hold of the lock is one journalled unit: killed at
// every write point (before a write, or with half of it landed) it leaves a
// file the format walk and the engine accept, holding every row as it was
// before the batch or every row as the batch left it, never some of each;
// run whole, it writes the very bytes the same writes make one by one.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>
#include <set>

#include "dbengine/support/WriteSafetyTable.h"
#include "platform/files/DatabaseError.h"

namespace quillo::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kRows = 1000;

std::string Key(char lead, int row) {
  char text[16];
  std::snprintf(text, sizeof text, "%c%04d", lead, row);
  return text;
}

void SeedRows(const std::string& file) {
  CreateDatabase(file, {});
  {
    auto io = OpenDatabase(file);
    CreateSafetyTable(*io);
  }
  SafetyTable t(file);
  t.io->BeginBatch();
  for (int row = 0; row < kRows; ++row) t.Append(Key('k', row), 8);
  t.io->EndBatch();
}

// The record at pos gets key; its id and memo stay.
void SetKey(SafetyTable& t, int32_t pos, const std::string& key) {
  Row changed(*t.table);
  changed.SetText(1, key);
  changed.SetActive(0, false);
  changed.SetActive(2, false);
  t.table->ModifyRecord(changed.Buffers(), pos, false);
}

// Row by row in record order: key k.... becomes n.... (it moves to the end of
// index K), the memo stays.
void ChangeRows(SafetyTable& t, bool batch) {
  if (batch) t.io->BeginBatch();
  for (int32_t pos = 0; pos < kRows; ++pos) {
    Row r(*t.table);
    t.table->ReadRecord(r.Buffers(), t.table->IndexList(0), pos);
    const int row = r.Get<int32_t>(0) - 1;
    SetKey(t, pos, Key('n', row));
  }
  if (batch) t.io->EndBatch();
}

// id -> key of every live record, read through the engine (the memo keeps
// the key the row had before the batch).
std::map<int32_t, std::string> Keys(SafetyTable& t) {
  std::map<int32_t, std::string> out;
  const auto& list = t.table->IndexList(0);
  for (int32_t p = 0; p < list.Count(); ++p) {
    Row r(*t.table);
    t.table->ReadRecord(r.Buffers(), list, p);
    const int32_t id = r.Get<int32_t>(0);
    out[id] = r.Blob(2) == VFor(Key('k', id - 1), 8) ? r.Text(1) : "torn";
  }
  return out;
}

// id -> key and memo of every live record: the whole state of the table.
std::map<int32_t, std::string> State(SafetyTable& t) {
  std::map<int32_t, std::string> out;
  const auto& list = t.table->IndexList(0);
  for (int32_t p = 0; p < list.Count(); ++p) {
    Row r(*t.table);
    t.table->ReadRecord(r.Buffers(), list, p);
    out[r.Get<int32_t>(0)] = r.Text(1) + "|" + r.Blob(2);
  }
  return out;
}

void Copy(const std::string& from, const std::string& to) {
  fs::remove(TKelpDBCompanion::NameFor(to));
  fs::remove(to);
  fs::copy_file(from, to);
}

TEST(KelpTableIOBatch, WritesTheBytesOfTheSameSingleWrites) {
  TempFolder dir;
  const std::string base = dir / "base.kdb", single = dir / "single.kdb", batched = dir / "batch.kdb";
  SeedRows(base);
  Copy(base, single);
  Copy(base, batched);
  {
    SafetyTable t(single);
    ChangeRows(t, false);
  }
  {
    SafetyTable t(batched);
    ChangeRows(t, true);
  }
  EXPECT_EQ(FileBytes(batched), FileBytes(single));
  EXPECT_EQ(WalkChains(batched), "");
}

// Deletes every third of the first rows, modifies the others (some twice,
// so the same bytes change twice in the unit) and appends a few.
void MixedRows(SafetyTable& t) {
  constexpr int kMixed = 150;
  t.io->BeginBatch();
  for (int row = 0; row < kMixed; row += 3) t.Delete(row + 1);
  for (int row = 1; row < kMixed; row += 3) t.Modify(row + 1, Key('n', row), 8);
  for (int row = 1; row < kMixed; row += 6) t.Modify(row + 1, Key('m', row), 8);
  for (int row = 0; row < 20; ++row) t.Append(Key('a', row), 8);
  t.io->EndBatch();
}

void KilledAtEveryWritePoint(const std::function<void(SafetyTable&)>& batch) {
  TempFolder dir;
  const std::string base = dir / "base.kdb", done = dir / "done.kdb", file = dir / "t.kdb";
  SeedRows(base);
  Copy(base, done);
  int total = 0;
  std::map<int32_t, std::string> before, after;
  {
    SafetyTable t(base);
    before = State(t);
  }
  {
    SafetyTable t(done);
    auto counter = std::make_shared<int>(0);
    SetWriteFaultHook([=](const std::string&, int64_t, int64_t) -> TWriteFault {
      ++*counter;
      return {};
    });
    batch(t);
    SetWriteFaultHook({});
    total = *counter;
    after = State(t);
  }
  ASSERT_GE(total, 100);
  ASSERT_NE(before, after);
  // Every write point of the first and last hundred and a stride through
  // the rest; QUILLO_EVERY_WRITE_POINT=1 tries all of them.
  const bool every = std::getenv("QUILLO_EVERY_WRITE_POINT") != nullptr;
  int points = 0, whole = 0;
  for (int at = 0;; ++at) {
    if (!every && at > 100 && at < total - 100 && at % 17 != 0) continue;
    Copy(base, file);
    const bool half = at % 2 == 1;
    const int status = InChild([&] {
      SafetyTable t(file);
      auto counter = std::make_shared<int>(0);
      SetWriteFaultHook([=](const std::string&, int64_t, int64_t count) -> TWriteFault {
        if ((*counter)++ != at) return {};
        return half ? TWriteFault{.Landed = count / 2, .Kill = true} : TWriteFault{.Kill = true};
      });
      batch(t);
    });
    SCOPED_TRACE("killed at write " + std::to_string(at) + " of " + std::to_string(total));
    // The open plays back what the kill cut short.
    SafetyTable t(file);
    const auto records = State(t);
    ASSERT_TRUE(records == before || records == after);
    ASSERT_EQ(WalkChains(file), "");
    whole += records == after;
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(records, after);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    ++points;
  }
  EXPECT_GE(points, every ? total : 200);
  // Killed while the unit's journal is being cleared, it is complete.
  EXPECT_GE(whole, 1);
}

TEST(KelpTableIOBatch, KilledAtEveryWritePointAModifyBatchIsWholeBeforeOrAfter) {
  KilledAtEveryWritePoint([](SafetyTable& t) { ChangeRows(t, true); });
}

TEST(KelpTableIOBatch, KilledAtEveryWritePointADeleteModifyAppendBatchIsWholeBeforeOrAfter) {
  KilledAtEveryWritePoint(MixedRows);
}

// A batch that runs longer than another program waits for the lock (2 s
// by default) lets it in between two writes instead of making it fail.
TEST(KelpTableIOBatch, AWaitingProgramGetsTheLockDuringALongBatch) {
  TempFolder dir;
  const std::string file = dir / "t.kdb";
  SeedRows(file);
  int started[2];
  ASSERT_EQ(::pipe(started), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 0;
    try {
      SafetyTable t(file);
      t.io->BeginBatch();
      if (::write(started[1], "x", 1) != 1) ::_exit(4);
      // About 3 s of writes, one every millisecond.
      for (int i = 0; i < 3000; ++i) {
        SetKey(t, 0, Key(i % 2 ? 'n' : 'k', 0));
        ::usleep(1000);
      }
      t.io->EndBatch();
    } catch (const EDatabaseError&) {
      code = 3;
    }
    ::_exit(code);
  }
  char byte = 0;
  ASSERT_EQ(::read(started[0], &byte, 1), 1);
  const auto begun = std::chrono::steady_clock::now();
  std::string error;
  std::size_t rows = 0;
  error = ErrorOf([&] {
    SafetyTable t(file);
    rows = Keys(t).size();
  });
  const auto waited = std::chrono::steady_clock::now() - begun;
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_EQ(error, "");
  EXPECT_EQ(rows, std::size_t(kRows));
  // Well before the three-second batch ends, with room for a slow
  // (sanitizer) build on a loaded machine.
  EXPECT_LT(waited, std::chrono::milliseconds(2500));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quillo::testing

namespace quillo::testing {
namespace {

// Another process reading while batches run, and after the writer is killed
// in the middle of one, sees every row of a batch changed or none.
TEST(KelpTableIOBatch, ASecondProcessSeesNoneOrAllOfAUnit) {
  constexpr int kBatchRows = 20;
  TempFolder dir;
  const std::string file = dir / "t.kdb";
  SeedRows(file);
  int started[2];
  ASSERT_EQ(::pipe(started), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    try {
      SafetyTable t(file);
      bool told = false;
      for (int round = 1;; ++round) {
        // Held around the batch, so it is one unit however slow the machine
        // (a long batch lets a waiting reader in between two units).
        t.io->Lock();
        t.io->BeginBatch();
        for (int32_t pos = 0; pos < kBatchRows; ++pos) SetKey(t, pos, Key(char('a' + round % 26), pos));
        t.io->EndBatch();
        t.io->Unlock();
        if (!told && ::write(started[1], "x", 1) != 1) ::_exit(4);
        told = true;
      }
    } catch (const EDatabaseError&) {
      ::_exit(3);
    }
  }
  char byte = 0;
  ASSERT_EQ(::read(started[0], &byte, 1), 1);
  // The leading letter of the batch's rows, or '?' when they differ.
  auto lead = [&](SafetyTable& t) {
    std::set<char> leads;
    t.io->Lock();
    for (int32_t pos = 0; pos < kBatchRows; ++pos) {
      Row r(*t.table);
      t.table->ReadRecord(r.Buffers(), t.table->IndexList(0), pos);
      leads.insert(r.Text(1).at(0));
    }
    t.io->Unlock();
    return leads.size() == 1 ? *leads.begin() : '?';
  };
  std::set<char> seen;
  {
    SafetyTable t(file);
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
         std::chrono::steady_clock::now() < until;) {
      const char now = lead(t);
      ASSERT_NE(now, '?');
      seen.insert(now);
    }
  }
  // Free of the reader for a moment, the writer is most likely in a batch.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_GE(seen.size(), 2u);
  SafetyTable t(file);
  EXPECT_NE(lead(t), '?');
  EXPECT_EQ(WalkChains(file), "");
}

}  // namespace
}  // namespace quillo::testing
