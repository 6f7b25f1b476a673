// A batch of 1 000 modifies under one hold of the lock: killed at every
// write point it leaves a file the format walk and the engine accept, with
// every row either before or after its change (the rows before the killed
// one after it, the rows after it before); run whole, it writes the very
// bytes the same writes make one by one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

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

// Row by row in record order: key k.... becomes n.... (it moves to the end of
// index K), the memo stays.
void ChangeRows(SafetyTable& t, bool batch) {
  if (batch) t.io->BeginBatch();
  for (int32_t pos = 0; pos < kRows; ++pos) {
    Row r(*t.table);
    t.table->ReadRecord(r.Buffers(), t.table->IndexList(0), pos);
    const int row = r.Get<int32_t>(0) - 1;
    Row changed(*t.table);
    changed.SetText(1, Key('n', row));
    changed.SetActive(0, false);
    changed.SetActive(2, false);
    t.table->ModifyRecord(changed.Buffers(), pos, false);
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

TEST(KelpTableIOBatch, KilledAtEveryWritePointEachRowIsBeforeOrAfterItsChange) {
  TempFolder dir;
  const std::string base = dir / "base.kdb", file = dir / "t.kdb";
  SeedRows(base);
  // Every write point of the first and last rows and a stride through the
  // rest; QUILLO_EVERY_WRITE_POINT=1 tries all of them (several minutes).
  int total = 0;
  {
    Copy(base, file);
    SafetyTable t(file);
    auto counter = std::make_shared<int>(0);
    SetWriteFaultHook([=](const std::string&, int64_t, int64_t) -> TWriteFault {
      ++*counter;
      return {};
    });
    ChangeRows(t, true);
    SetWriteFaultHook({});
    total = *counter;
  }
  ASSERT_GE(total, 2 * kRows);
  const bool every = std::getenv("QUILLO_EVERY_WRITE_POINT") != nullptr;
  int points = 0;
  for (int at = 0;; ++at) {
    if (!every && at > 100 && at < total - 100 && at % 17 != 0) continue;
    Copy(base, file);
    // Both ways of dying, alternately: before the write, or half of it landed.
    const bool half = at % 2 == 1;
    const int status = InChild([&] {
      SafetyTable t(file);
      auto counter = std::make_shared<int>(0);
      SetWriteFaultHook([=](const std::string&, int64_t, int64_t count) -> TWriteFault {
        if ((*counter)++ != at) return {};
        return half ? TWriteFault{.Landed = count / 2, .Kill = true} : TWriteFault{.Kill = true};
      });
      ChangeRows(t, true);
    });
    const std::string where = "killed at write " + std::to_string(at);
    SCOPED_TRACE(where);
    // The open writes back the write the kill cut short.
    SafetyTable t(file);
    const auto records = Keys(t);
    ASSERT_EQ(records.size(), std::size_t(kRows));
    // Rows change in record order: a prefix is after, the rest before.
    int changed = 0;
    for (const auto& [id, key] : records) {
      const int row = id - 1;
      if (key == Key('n', row) && changed == row) ++changed;
      else ASSERT_EQ(key, Key('k', row)) << "row " << row << " after " << changed << " changed rows";
    }
    ASSERT_EQ(WalkChains(file), "");
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), 0);
      EXPECT_EQ(changed, kRows);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status));
    ++points;
  }
  EXPECT_GE(points, every ? total : 200);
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
        Row changed(*t.table);
        changed.SetText(1, Key(i % 2 ? 'n' : 'k', 0));
        changed.SetActive(0, false);
        changed.SetActive(2, false);
        t.table->ModifyRecord(changed.Buffers(), 0, false);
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
