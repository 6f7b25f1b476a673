// Writes stopped at every point: a child process is killed at each write of
// a modify, an append, a delete and a compaction (before the write, or with
// half of it landed), and injected disk-full and I/O errors fail each write.
// Afterwards the file must load, every chain must be whole and in order, and
// every record must hold its old or its new values.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "dbengine/rebuild/KelpDBRebuild.h"
#include "dbengine/support/WriteSafetyTable.h"

namespace quillo::testing {
namespace {

namespace fs = std::filesystem;

// Record 3 (key k03) is the one modified or deleted; keys run k00..k09.
void Seed(const std::string& file) {
  CreateDatabase(file, {});
  {
    auto io = OpenDatabase(file);
    CreateSafetyTable(*io);
  }
  SafetyTable t(file);
  for (int k = 0; k < 10; ++k) t.Append("k0" + std::to_string(k), 100);
  t.Delete(8);  // a deleted record inside the chains
}

// A new copy of base, without what a killed writer left beside the last one.
void Fresh(const std::string& base, const std::string& file) {
  fs::remove(TKelpDBCompanion::NameFor(file));
  fs::remove(file);
  fs::copy_file(base, file);
}

struct Case {
  const char* name;
  std::function<void(SafetyTable&)> op;
  // What record 3's key may be afterwards ("" : gone); and the new record's.
  std::vector<std::string> record3;
  bool mayAppend;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      // The key moves to the end of its index; the memo stays in its area.
      {"modify in place", [](SafetyTable& t) { t.Modify(4, "k99", 90); }, {"k03", "k99"}, false},
      // The key moves to the front; the memo grows out of its area.
      {"modify moving", [](SafetyTable& t) { t.Modify(4, "a00", 400); }, {"k03", "a00"}, false},
      {"append", [](SafetyTable& t) { t.Append("k05", 300); }, {"k03"}, true},
      // The new record becomes the head of index K (as every new order does
      // in a descending index): the head and the count are separate words.
      {"append at the head", [](SafetyTable& t) { t.Append("a05", 300); }, {"k03"}, true},
      {"delete", [](SafetyTable& t) { t.Delete(4); }, {"k03", ""}, false},
  };
  return cases;
}

// Fails write number `at` (counting every write to the database and its
// journal) the way mode says.
enum class Stop { Kill, KillHalfWritten, DiskFull, IoError, ShortWrite };

// Answers the count of writes met so far.
std::shared_ptr<int> StopAtWrite(int at, Stop mode) {
  auto counter = std::make_shared<int>(0);
  SetWriteFaultHook([=](const std::string&, int64_t, int64_t count) -> TWriteFault {
    if ((*counter)++ != at) return {};
    switch (mode) {
      case Stop::Kill: return {.Kill = true};
      case Stop::KillHalfWritten: return {.Landed = count / 2, .Kill = true};
      case Stop::DiskFull: return {.Errno = ENOSPC, .Landed = 0};
      case Stop::IoError: return {.Errno = EIO, .Landed = count / 2};
      case Stop::ShortWrite: return {.Errno = ENOSPC, .Landed = count - 1};
    }
    return {};
  });
  return counter;
}

// The file after a stop: whole, with the record old or new.
void CheckAfterStop(const std::string& file, const Case& c, const std::string& where) {
  SCOPED_TRACE(where);
  // The open undoes a modify cut short. Showing K, its chain is walked only
  // as far as it is read: the next write still repairs a link into a record
  // an interrupted append left uncounted.
  SafetyTable t(file, "K");
  EXPECT_EQ(WalkChains(file), "");
  auto records = t.Records();
  for (const auto& [id, key] : records) EXPECT_NE(key, "") << "record " << id << " torn";
  const std::string key3 = records.count(4) ? records[4] : "";
  EXPECT_NE(std::find(c.record3.begin(), c.record3.end(), key3), c.record3.end()) << key3;
  const std::size_t live = 9 - (key3 == "");
  EXPECT_TRUE(records.size() == live || (c.mayAppend && records.size() == live + 1)) << records.size();
  // The next write repairs what was left and hands out a new number.
  t.Append("k06", 50);
  records = t.Records();
  EXPECT_EQ(records.rbegin()->second, "k06");
  EXPECT_GE(records.rbegin()->first, 11);
  EXPECT_EQ(WalkChains(file), "");
}

TEST(KelpTableIOCrash, KilledAtEveryWriteTheFileHoldsTheOldOrTheNewRecord) {
  TempFolder dir;
  const std::string base = dir / "base.kdb", file = dir / "t.kdb";
  Seed(base);
  for (const Case& c : Cases()) {
    for (Stop mode : {Stop::Kill, Stop::KillHalfWritten}) {
      for (int at = 0;; ++at) {
        Fresh(base, file);
        const int status = InChild([&] {
          SafetyTable t(file);
          StopAtWrite(at, mode);
          c.op(t);
        });
        const std::string where = std::string(c.name) + (mode == Stop::Kill ? ", killed before write " : ", killed in write ") + std::to_string(at);
        CheckAfterStop(file, c, where);
        if (WIFEXITED(status)) {
          EXPECT_EQ(WEXITSTATUS(status), 0) << where;
          EXPECT_GE(at, 2) << c.name;  // the loop met several write points
          break;
        }
        ASSERT_TRUE(WIFSIGNALED(status)) << where;
      }
    }
  }
}

// A connection's second append journals the old bytes of its tab items from
// what it kept of their chunks at the first: cut short anywhere, the file
// still holds the first append and the old or the new second.
TEST(KelpTableIOCrash, SecondAppendKilledAtEveryWriteKeepsTheFirst) {
  TempFolder dir;
  const std::string base = dir / "base.kdb", file = dir / "t.kdb";
  Seed(base);
  for (Stop mode : {Stop::Kill, Stop::KillHalfWritten}) {
    for (int at = 0;; ++at) {
      Fresh(base, file);
      const int status = InChild([&] {
        SafetyTable t(file);
        t.Append("k05", 300);
        StopAtWrite(at, mode);
        t.Append("a07", 70);  // the head of index K: the head word too
      });
      const std::string where = std::string(mode == Stop::Kill ? "killed before write " : "killed in write ") +
                                std::to_string(at);
      SCOPED_TRACE(where);
      EXPECT_EQ(WalkChains(file), "");
      SafetyTable t(file);
      auto records = t.Records();
      ASSERT_TRUE(records.size() == 10u || records.size() == 11u) << records.size();
      EXPECT_EQ(records[11], "k05");
      if (records.size() == 11u) {
        EXPECT_EQ(records[12], "a07");
      }
      t.Append("k06", 50);
      EXPECT_EQ(WalkChains(file), "");
      if (WIFEXITED(status)) {
        EXPECT_GE(at, 2);
        break;
      }
      ASSERT_TRUE(WIFSIGNALED(status)) << where;
    }
  }
}

TEST(KelpTableIOCrash, FailedWritesReportTheirCauseAndLeaveAWholeFile) {
  TempFolder dir;
  const std::string base = dir / "base.kdb", file = dir / "t.kdb";
  Seed(base);
  struct Mode {
    Stop stop;
    const char* cause;
  };
  for (const Case& c : Cases()) {
    for (Mode m : {Mode{Stop::DiskFull, "the disk is full"}, Mode{Stop::IoError, "an input/output error occurred"},
                   Mode{Stop::ShortWrite, "the disk is full"}}) {
      for (int at = 0;; ++at) {
        Fresh(base, file);
        std::string error;
        bool reached = false;
        {
          SafetyTable t(file);
          auto writes = StopAtWrite(at, m.stop);
          error = ErrorOf([&] { c.op(t); });
          reached = *writes > at;
          SetWriteFaultHook({});
          // The same connection goes on writing after the failure.
          EXPECT_EQ(ErrorOf([&] { t.Append("k07", 20); }), "") << c.name << " " << at;
        }
        const std::string where = std::string(c.name) + ", write " + std::to_string(at) + ": " + error;
        if (!error.empty()) {
          EXPECT_NE(error.find(m.cause), std::string::npos) << where;
        }
        {
          SCOPED_TRACE(where);
          EXPECT_EQ(WalkChains(file), "");
          SafetyTable t(file);
          auto records = t.Records();
          for (const auto& [id, key] : records) EXPECT_NE(key, "") << "record " << id << " torn";
          // The outcome is reported truly: a failure means the operation did
          // not happen, success that it did (nine records, and one appended after).
          const std::string key3 = records.count(4) ? records[4] : "";
          const bool happened = error.empty();
          EXPECT_EQ(key3, happened ? c.record3.back() : "k03");
          EXPECT_EQ(records.size(), happened ? 10u + c.mayAppend - (c.record3.back() == "") : 10u);
        }
        if (!reached) break;
      }
    }
  }
}

TEST(KelpTableIOCrash, CompactionKilledAtEveryWriteLeavesTheOriginalAndNoStaleFile) {
  TempFolder dir;
  const std::string base = dir / "base.kdb", file = dir / "t.kdb";
  Seed(base);
  const auto before = SafetyTable(base).Records();
  for (int at = 0;; ++at) {
    Fresh(base, file);
    const int status = InChild([&] {
      auto io = OpenDatabase(file);
      StopAtWrite(at, Stop::KillHalfWritten);
      CompactDatabase(*io, "secret");
    });
    EXPECT_EQ(SafetyTable(file).Records(), before);
    EXPECT_EQ(WalkChains(file), "");
    if (WIFEXITED(status)) break;
  }
  // The killed compactions left their temporary files; the next one removes
  // them (empty ones only once they are old: one may be about to be used).
  for (const auto& e : fs::directory_iterator(dir / ""))
    if (e.path().filename().string().rfind("TDB", 0) == 0)
      fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
  {
    auto io = OpenDatabase(file);
    CompactDatabase(*io, "secret");
  }
  for (const auto& e : fs::directory_iterator(dir / ""))
    EXPECT_NE(e.path().filename().string().rfind("TDB", 0), 0u) << e.path();
  EXPECT_EQ(SafetyTable(file).Records(), before);
}

}  // namespace
}  // namespace quillo::testing
