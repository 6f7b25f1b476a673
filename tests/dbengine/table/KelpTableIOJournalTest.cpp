// The journal file beside a database: what happens to a change cut short
// when the journal is lost, damaged, copied or moved with the database,
// when another database is put in its place, when the database or its
// folder may not be written; the journal's permissions; links cut short
// inside their words; and a table that lives on after failed writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>

#include "dbengine/support/OtherUsers.h"
#include "dbengine/support/WriteSafetyTable.h"

namespace quillo::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> KeysInIndexOrder(SafetyTable& t) {
  std::vector<std::string> keys;
  const auto& list = t.table->IndexList(2);
  for (int32_t p = 0; p < list.Count(); ++p) {
    Row r(*t.table);
    t.table->ReadRecord(r.Buffers(), list, p);
    keys.push_back(r.Text(1));
  }
  return keys;
}

// Kills the process right after its database write number `at` landed whole.
void KillAfterDatabaseWrite(const std::string& file, int at) {
  auto seen = std::make_shared<int>(0);
  SetWriteFaultHook([=](const std::string& name, int64_t, int64_t count) -> TWriteFault {
    if (name != file || (*seen)++ != at) return {};
    return {.Errno = 0, .Landed = count, .Kill = true};
  });
}

// The seeded table after a modify of record 4 (k03 -> a00, to the front of
// index K, its memo grown out of its area) was killed once the memo and the
// record had landed and before the links and the header: the record shows
// the new key, the chains the old order, and the journal holds the old bytes.
std::string CrashedModify(const TempFolder& dir) {
  const std::string file = SeededSafetyFile(dir);
  const int status = InChild([&] {
    SafetyTable t(file);
    KillAfterDatabaseWrite(file, 1);
    t.Modify(4, "a00", 400);
  });
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(fs::exists(TKelpDBCompanion::NameFor(file)));
  return file;
}

void CopyPair(const std::string& from, const std::string& to) {
  fs::copy_file(from, to, fs::copy_options::overwrite_existing);
  fs::copy_file(TKelpDBCompanion::NameFor(from), TKelpDBCompanion::NameFor(to), fs::copy_options::overwrite_existing);
}

// What the database shows after the case: "undone" (record 4 is k03 again
// and every chain whole), "half done" (the record new, its links old), or the
// error its open raised.
std::string Outcome(const std::string& file) {
  std::string shown;
  const std::string error = ErrorOf([&] {
    SafetyTable t(file);
    const auto records = t.Records();
    const auto keys = KeysInIndexOrder(t);
    const bool sorted = std::is_sorted(keys.begin(), keys.end());
    shown = records.at(4) == "k03" && sorted ? "undone" : records.at(4) == "a00" ? "half done" : "torn";
  });
  return error.empty() ? shown : error;
}

TEST(KelpTableIOJournal, AChangeCutShortInEveryJournalCase) {
  TempFolder dir, elsewhere;
  // Another file system when one is at hand: the copy gets another device.
  const std::string otherFs = fs::exists("/dev/shm") ? "/dev/shm" : elsewhere.str();
  const std::string crashed = CrashedModify(dir);
  struct Case {
    const char* name;
    std::function<std::string(const std::string& folder)> arrange;  // answers the file to open
    std::string expected;  // an outcome, or a piece of the error
  };
  const std::vector<Case> cases = {
      {"as left", [&](const std::string& folder) {
         CopyPair(crashed, folder + "/t.kdb");
         return folder + "/t.kdb";
       }, "undone"},
      {"journal lost (the change cannot be undone)", [&](const std::string& folder) {
         fs::copy_file(crashed, folder + "/t.kdb");
         return folder + "/t.kdb";
       }, "half done"},
      {"journal truncated (it does not count)", [&](const std::string& folder) {
         CopyPair(crashed, folder + "/t.kdb");
         fs::resize_file(folder + "/t.kdb-journal", 4096 + 40);
         return folder + "/t.kdb";
       }, "half done"},
      {"copied with the database", [&](const std::string& folder) {
         CopyPair(crashed, folder + "/copy.kdb");
         return folder + "/copy.kdb";
       }, "undone"},
      {"moved across file systems", [&](const std::string&) {
         const std::string moved = otherFs + "/quillo-journal-" + std::to_string(::getpid()) + ".kdb";
         CopyPair(crashed, moved);
         return moved;
       }, "undone"},
      {"another database copied over in place", [&](const std::string& folder) {
         TempFolder other;
         const std::string another = SeededSafetyFile(other);
         CopyPair(crashed, folder + "/t.kdb");
         WriteFile(folder + "/t.kdb", FileBytes(another));  // same inode, other bytes
         return folder + "/t.kdb";
       }, "was not played back"},
      {"an older copy of the same database put in place", [&](const std::string& folder) {
         CopyPair(crashed, folder + "/t.kdb");
         const std::string before = folder + "/before.kdb";
         fs::copy_file(crashed, before);
         {
           SafetyTable t(before);  // no journal beside it: plays nothing back
           t.Append("k10", 100);
         }
         WriteFile(folder + "/t.kdb", FileBytes(before));
         return folder + "/t.kdb";
       }, "was not played back"},
      {"read-only database file", [&](const std::string& folder) {
         CopyPair(crashed, folder + "/t.kdb");
         fs::permissions(folder + "/t.kdb", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return folder + "/t.kdb";
       }, "undone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string file = c.arrange(folder.str());
    const std::string journalBefore = FileBytes(TKelpDBCompanion::NameFor(file));
    const std::string outcome = Outcome(file);
    if (c.expected == "undone" || c.expected == "half done") {
      EXPECT_EQ(outcome, c.expected);
    } else {
      EXPECT_NE(outcome.find(c.expected), std::string::npos) << outcome;
      // Refused: the journal stays for whoever sorts the files out.
      EXPECT_EQ(FileBytes(TKelpDBCompanion::NameFor(file)), journalBefore);
    }
    if (c.expected == "undone" && fs::exists(TKelpDBCompanion::NameFor(file)) &&
        (fs::status(file).permissions() & fs::perms::owner_write) != fs::perms::none) {
      EXPECT_EQ(WalkChains(file), "");
    }
    if (file.rfind(otherFs, 0) == 0 && otherFs != folder.str()) {
      fs::remove(file);
      fs::remove(TKelpDBCompanion::NameFor(file));
    }
  }
}

// A writer killed at each of its database writes (after it, or with half of
// it landed); then a copy of another state of the same database is written
// over the crashed file in place (same file, as a restore tool or a sync
// client does): an older copy, the copy the change began from, and a newer,
// larger one. The journal is played only into the file it was written
// against: the other copies keep their bytes, and the newer and older ones
// are refused with the message naming both files.
TEST(KelpTableIOJournal, ACopyOfAnotherStatePutInPlaceOfACrashedFileIsNeverPlayedInto) {
  TempFolder dir;
  const std::string older = SeededSafetyFile(dir);
  struct Run {
    const char* name;
    std::function<void(SafetyTable&)> change;
  };
  const std::vector<Run> runs = {
      {"append", [](SafetyTable& t) { t.Append("b05", 300); }},
      {"modify", [](SafetyTable& t) { t.Modify(4, "a00", 400); }},  // to the front, its memo moved
      // One unit: the same record and link words written twice, a delete.
      {"batch",
       [](SafetyTable& t) {
         t.io->BeginBatch();
         t.Modify(4, "a00", 400);
         t.Modify(6, "a01", 100);
         t.Modify(4, "z00", 50);
         t.Delete(2);
         t.io->EndBatch();
       }},
  };
  for (const Run& run : runs) {
    TempFolder states;
    const std::string began = states.str() + "/began.kdb", newer = states.str() + "/newer.kdb";
    fs::copy_file(older, began);
    SafetyTable(began).Append("k10", 100);
    fs::copy_file(began, newer);
    {
      SafetyTable t(newer);
      run.change(t);
      t.Append("k11", 200);
    }
    const std::map<std::string, std::string> copies = {
        {"older", FileBytes(older)}, {"as it began", FileBytes(began)}, {"newer", FileBytes(newer)}};
    bool ranThrough = false;
    for (int at = 0; !ranThrough && at < 64; ++at) {
      for (bool half : {false, true}) {
        TempFolder crash;
        const std::string crashed = crash.str() + "/t.kdb";
        fs::copy_file(began, crashed);
        const int status = InChild([&] {
          SafetyTable t(crashed);
          auto seen = std::make_shared<int>(0);
          SetWriteFaultHook([=](const std::string& name, int64_t, int64_t count) -> TWriteFault {
            if (name != crashed || (*seen)++ != at) return {};
            return {.Errno = 0, .Landed = half ? count / 2 : count, .Kill = true};
          });
          run.change(t);
        });
        if (!WIFSIGNALED(status)) {
          ranThrough = true;
          break;
        }
        for (const auto& [copyName, bytes] : copies) {
          SCOPED_TRACE(std::string(run.name) + ", killed " + (half ? "in" : "after") + " write " +
                       std::to_string(at) + ", " + copyName + " copy put in place");
          TempFolder folder;
          const std::string file = folder.str() + "/t.kdb";
          CopyPair(crashed, file);
          WriteFile(file, bytes);
          const std::string journal = FileBytes(TKelpDBCompanion::NameFor(file));
          const std::string error = ErrorOf([&] { SafetyTable(file).Records(); });
          EXPECT_EQ(FileBytes(file), bytes);
          if (copyName == "as it began") {
            EXPECT_EQ(error, "");
            EXPECT_EQ(WalkChains(file), "");
          } else {
            EXPECT_NE(error.find("was not played back"), std::string::npos) << error;
            EXPECT_NE(error.find(file), std::string::npos) << error;
            EXPECT_EQ(FileBytes(TKelpDBCompanion::NameFor(file)), journal);
          }
        }
        // The crashed file itself: played back, whole, as it began.
        SCOPED_TRACE(std::string(run.name) + ", as left at write " + std::to_string(at));
        EXPECT_EQ(ErrorOf([&] { SafetyTable(crashed).Records(); }), "");
        EXPECT_EQ(WalkChains(crashed), "");
        EXPECT_EQ(SafetyTable(crashed).Records(), SafetyTable(began).Records());
      }
    }
    EXPECT_TRUE(ranThrough) << run.name;
  }
}

// The play-back itself killed at each of its writes, before it or with half
// of it landed: the next open plays the journal back again.
TEST(KelpTableIOJournal, APlayBackKilledAtEveryWriteIsPlayedBackAgain) {
  TempFolder dir, work;
  const std::string crashed = CrashedModify(dir), file = work / "t.kdb";
  for (bool half : {false, true}) {
    for (int at = 0;; ++at) {
      SCOPED_TRACE(std::string(half ? "half of write " : "before write ") + std::to_string(at));
      CopyPair(crashed, file);
      const int status = InChild([&] {
        auto seen = std::make_shared<int>(0);
        SetWriteFaultHook([=](const std::string&, int64_t, int64_t count) -> TWriteFault {
          if ((*seen)++ != at) return {};
          return {.Errno = 0, .Landed = half ? count / 2 : 0, .Kill = true};
        });
        SafetyTable t(file);
      });
      EXPECT_EQ(Outcome(file), "undone");
      EXPECT_EQ(WalkChains(file), "");
      if (!WIFSIGNALED(status)) {
        EXPECT_GE(at, 3);  // the record, the links, the header and the journal's clearing
        break;
      }
    }
  }
}

// The journal in a folder the user may not write: a journal the user may
// write is played back; one the user may not write leaves the database
// closed with a message saying who has to open it.
TEST(KelpTableIOJournal, AChangeCutShortInAFolderTheUserMayNotWrite) {
  if (!CanSwitchUsers()) GTEST_SKIP() << "needs root to run as other users";
  TempFolder dir;
  const std::string file = CrashedModify(dir);
  fs::permissions(file, fs::perms(0666));
  fs::permissions(dir.str(), fs::perms(0555));
  const std::string journal = TKelpDBCompanion::NameFor(file);
  fs::permissions(journal, fs::perms(0644));
  EXPECT_EQ(AsUser(kUserA, kUserA, [&] {
              const std::string error = ErrorOf([&] { SafetyTable t(file); });
              if (error.find("only a user who may write") == std::string::npos ||
                  error.find(journal) == std::string::npos)
                throw std::runtime_error("unexpected: " + error);
            }),
            0);
  fs::permissions(journal, fs::perms(0666));
  EXPECT_EQ(AsUser(kUserA, kUserA, [&] {
              SafetyTable t(file);
              if (t.Records().at(4) != "k03") throw std::runtime_error("not undone");
            }),
            0);
  EXPECT_EQ(WalkChains(file), "");
}

// In a folder the user may not write no journal can be made: four writers
// read, and every write of each is refused with a message naming the
// journal and why; the file stays as it was.
TEST(KelpTableIOJournal, WithoutAJournalWritesAreRefusedAndReadsWork) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  const std::string before = FileBytes(file);
  fs::permissions(file, fs::perms(0666));
  fs::permissions(dir.str(), fs::perms(0555));
  std::vector<pid_t> writers;
  for (int w = 0; w < 4; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(AsUser(kUserA, kUserA, [&] {
      if (::access(dir.str().c_str(), W_OK) == 0) std::_Exit(77);  // root without switching: cannot be shown
      SafetyTable t(file);
      if (t.Records().size() != 10) throw std::runtime_error("records not read");
      for (auto write : std::vector<std::function<void()>>{[&] { t.Append("k10", 10); }, [&] { t.Modify(4, "k33", 10); },
                                                           [&] { t.Delete(4); }}) {
        const std::string error = ErrorOf(write);
        if (error.find("t.kdb-journal") == std::string::npos || error.find("Permission denied") == std::string::npos ||
            error.find("can only be read") == std::string::npos)
          throw std::runtime_error("unexpected: " + error);
      }
    }));
    writers.push_back(pid);
  }
  std::vector<int> codes;
  for (pid_t pid : writers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  if (codes.front() == 77) GTEST_SKIP() << "the folder is writable for this user";
  EXPECT_EQ(codes, std::vector<int>(4, 0));
  EXPECT_EQ(FileBytes(file), before);
}

// The journal gets the database's own permission bits and group, whatever
// the umask of whoever made it.
TEST(KelpTableIOJournal, TheJournalHasTheDatabasesPermissions) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  fs::permissions(file, fs::perms(0660));
  const mode_t old = ::umask(077);
  {
    SafetyTable t(file);
    struct stat st {};
    ASSERT_EQ(::stat(TKelpDBCompanion::NameFor(file).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);
  }
  ::umask(old);
}

// Four writers, two of each of two users sharing a group, in a shared
// folder: every one uses the journal (the second user can write the one the
// first made) and every chain stays whole.
TEST(KelpTableIOJournal, WritersOfTwoUsersSharingAFolderKeepEveryChainWhole) {
  if (!CanSwitchUsers()) GTEST_SKIP() << "needs root to run as other users";
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  ASSERT_EQ(::chown(dir.str().c_str(), 0, kSharedGroup), 0);
  ASSERT_EQ(::chown(file.c_str(), 0, kSharedGroup), 0);
  fs::permissions(dir.str(), fs::perms(0770));
  fs::permissions(file, fs::perms(0660));
  std::vector<pid_t> writers;
  for (int w = 0; w < 4; ++w) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int code = AsUser(w % 2 ? kUserB : kUserA, kSharedGroup, [&] {
        std::mt19937 random(unsigned(w) * 7919u + 3);
        SafetyTable t(file);
        for (int op = 0; op < 80; ++op) {
          const std::string key = "k" + std::to_string(100 + random() % 900);
          const std::string error = ErrorOf([&] {
            const int32_t count = t.table->IndexList(0).Count();
            const int kind = int(random() % 3);
            if (kind == 0 || count < 3) return t.Append(key, 50);
            Row r(*t.table);
            r.SetText(1, key);
            r.SetBlob(2, VFor(key, int(random() % 300)));
            r.SetActive(0, false);
            t.table->ModifyRecord(r.Buffers(), int32_t(random() % uint32_t(count)), false);
          });
          if (!error.empty() && error != "Record not found or changed by another user")
            throw std::runtime_error(error);
        }
      });
      ::_exit(code);
    }
    writers.push_back(pid);
  }
  for (pid_t pid : writers) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  EXPECT_EQ(WalkChains(file), "");
  SafetyTable t(file);
  for (const auto& [id, key] : t.Records()) EXPECT_NE(key, "") << "record " << id << " torn";
}

// With record numbers past 255 a link word cut short after one byte names
// another record: the append's journal puts it back.
TEST(KelpTableIOJournal, AnAppendCutShortInsideALinkWordLeavesTheChainsWhole) {
  TempFolder dir;
  const std::string base = dir / "base.kdb", file = dir / "t.kdb";
  CreateDatabase(base, {});
  {
    auto io = OpenDatabase(base);
    CreateSafetyTable(*io);
  }
  {
    SafetyTable t(base);
    for (int k = 0; k < 300; ++k) t.Append("k" + std::to_string(1000 + k), 20);
  }
  for (int64_t landed : {1, 2, 3}) {
    for (int at = 0;; ++at) {
      fs::remove(TKelpDBCompanion::NameFor(file));
      fs::copy_file(base, file, fs::copy_options::overwrite_existing);
      const int status = InChild([&] {
        SafetyTable t(file);
        auto seen = std::make_shared<int>(0);
        SetWriteFaultHook([=](const std::string&, int64_t, int64_t count) -> TWriteFault {
          if ((*seen)++ != at) return {};
          return {.Errno = 0, .Landed = std::min(landed, count), .Kill = true};
        });
        t.Append("k1010x", 30);  // after record 10, whose link becomes 300
      });
      SCOPED_TRACE("write " + std::to_string(at) + ", " + std::to_string(landed) + " bytes landed");
      EXPECT_EQ(Outcome(file).find("Database"), std::string::npos);
      SafetyTable t(file);
      EXPECT_EQ(WalkChains(file), "");
      // Killed while clearing the journal, the append may already count.
      const std::size_t records = t.Records().size();
      EXPECT_TRUE(records == 301 || (WIFSIGNALED(status) && records == 300)) << records;
      t.Append("k1011x", 30);
      EXPECT_EQ(WalkChains(file), "");
      if (!WIFSIGNALED(status)) break;
    }
  }
}

// A writer without the journal (another program) killed after an append
// wrote the new head of index K but before the record count: the file
// opens, the uncounted record is not there, and the next write puts the
// head back.
TEST(KelpTableIOJournal, AFileLeftWithAHeadPastTheCountOpens) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  const int64_t countWord = kelpdb::kPrologueSize + kelpdb::kHeaderRecordCountRel;
  const int status = InChild([&] {
    SafetyTable t(file);
    SetWriteFaultHook([&](const std::string& name, int64_t pos, int64_t) -> TWriteFault {
      return name == file && pos == countWord ? TWriteFault{.Kill = true} : TWriteFault{};
    });
    t.Append("a05", 50);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  fs::remove(TKelpDBCompanion::NameFor(file));
  EXPECT_EQ(WalkChains(file), "");  // through the uncounted record
  SafetyTable t(file, "K");
  EXPECT_EQ(t.Records().size(), 10u);
  EXPECT_EQ(KeysInIndexOrder(t).front(), "k00");
  t.Append("k10", 50);
  EXPECT_EQ(KeysInIndexOrder(t).size(), 11u);
  const std::string bytes = FileBytes(file);
  const int32_t headOfK = int32_t(GetLE32(reinterpret_cast<const uint8_t*>(bytes.data()) + kelpdb::kPrologueSize +
                                          kelpdb::kHeaderIndexItemsRel + kelpdb::kIndexItemSize + kelpdb::kIndexHeadRel));
  EXPECT_EQ(headOfK, 0);  // k00 again
  EXPECT_EQ(WalkChains(file), "");
}

// Writes that fail for a while (the disk full; the journal, written first,
// landed, so the failed change and its play-back leave a journal standing)
// leave the table usable: once there is room again the next call plays the
// journal back, loads the table afresh and writes.
TEST(KelpTableIOJournal, ATableLivesOnAfterWritesFailedForAWhile) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  SafetyTable t(file);
  SetWriteFaultHook([&](const std::string& name, int64_t, int64_t) -> TWriteFault {
    return name == file ? TWriteFault{.Errno = ENOSPC} : TWriteFault{};
  });
  for (int k = 0; k < 4; ++k) {
    EXPECT_NE(ErrorOf([&] { t.Append("f" + std::to_string(k), 10); }).find("the disk is full"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { t.Modify(4, "k33", 10); }).find("the disk is full"), std::string::npos);
  }
  SetWriteFaultHook({});
  EXPECT_EQ(ErrorOf([&] { t.Append("k10", 10); }), "");
  EXPECT_EQ(ErrorOf([&] { t.Modify(4, "k33", 10); }), "");
  const auto records = t.Records();
  EXPECT_EQ(records.size(), 11u);
  EXPECT_EQ(records.at(4), "k33");
  EXPECT_EQ(WalkChains(file), "");
}

}  // namespace
}  // namespace quillo::testing
