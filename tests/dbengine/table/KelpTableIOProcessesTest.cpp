// Writers in several processes on one table: each sees the others' changes
// before it writes, so every chain stays whole and in key order.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

#include "dbengine/support/WriteSafetyTable.h"

namespace quillo::testing {
namespace {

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

TEST(KelpTableIOProcesses, AModifyInAnotherProcessIsSeenBeforeTheNextWrite) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  SafetyTable a(file);  // loaded before the other process writes
  // The other process moves k03 to the end of the key order: only chain
  // links change, the table header stays as it was.
  ASSERT_EQ(InChild([&] { SafetyTable(file).Modify(4, "k99", 100); }), 0);
  a.Modify(6, "a00", 100);  // k05 to the front
  EXPECT_EQ(WalkChains(file), "");
  const std::vector<std::string> expected = {"a00", "k00", "k01", "k02", "k04", "k06", "k07", "k08", "k09", "k99"};
  EXPECT_EQ(KeysInIndexOrder(a), expected);
  SafetyTable fresh(file);
  EXPECT_EQ(KeysInIndexOrder(fresh), expected);

  // A record the other process deleted is refused with a true message.
  ASSERT_EQ(InChild([&] { SafetyTable(file).Delete(2); }), 0);
  EXPECT_EQ(ErrorOf([&] { a.table->ModifyRecord(Row(*a.table).Buffers(), 1, false); }),
            "Record not found or changed by another user");
  EXPECT_EQ(WalkChains(file), "");
}

// A record read, then changed by another writer, then modified here with
// only its key given: the memo written is the one the other writer stored,
// not the one read (the read's kept image is no longer the file's).
TEST(KelpTableIOProcesses, AModifyKeepsWhatAnotherWriterStoredAfterTheRead) {
  struct Writer {
    const char* name;
    std::function<void(const std::string& file, SafetyTable& a)> changeRecord4;
  };
  const std::vector<Writer> writers = {
      {"another process",
       [](const std::string& file, SafetyTable&) {
         ASSERT_EQ(InChild([&] { SafetyTable(file).Modify(4, "k03", 300); }), 0);
       }},
      {"another database object", [](const std::string& file, SafetyTable&) { SafetyTable(file).Modify(4, "k03", 300); }},
      {"another table object on the same database",
       [](const std::string&, SafetyTable& a) {
         TKelpTableIO other(*a.io);
         other.SetTableName("T");
         other.Open();
         const auto& list = other.IndexList(0);
         for (int32_t p = 0; p < list.Count(); ++p) {
           Row r(other);
           other.ReadRecord(r.Buffers(), list, p);
           if (r.Get<int32_t>(0) != 4) continue;
           r.SetBlob(2, VFor("k03", 300));
           r.SetActive(0, false);
           other.ModifyRecord(r.Buffers(), p, false);
           return;
         }
         FAIL() << "record 4 not found";
       }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    TempFolder dir;
    const std::string file = SeededSafetyFile(dir);
    SafetyTable a(file);
    const int32_t pos = a.PhysPosOf(4);  // read, with the records after it
    w.changeRecord4(file, a);
    Row r(*a.table);
    r.SetText(1, "k33");
    r.SetActive(0, false);
    r.SetActive(2, false);
    a.table->ModifyRecord(r.Buffers(), pos, false);
    SafetyTable fresh(file);
    Row got(*fresh.table);
    fresh.table->ReadRecord(got.Buffers(), fresh.table->IndexList(0), fresh.PhysPosOf(4));
    EXPECT_EQ(got.Text(1), "k33");
    EXPECT_EQ(got.Blob(2), VFor("k03", 300));
    EXPECT_EQ(WalkChains(file), "");
  }
}

// A table loaded before another process appends: the chain it loads later
// comes with a fresh load (the file holds more than it first saw), and
// CatchUp brings the chains it had loaded up to date.
TEST(KelpTableIOProcesses, AnAppendInAnotherProcessIsSeenByATableLoadedBefore) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  SafetyTable a(file);
  ASSERT_EQ(a.table->IndexList(1).Count(), 10);  // the ID chain; K not loaded yet
  const int loads = a.table->LoadCount();
  ASSERT_EQ(InChild([&] { SafetyTable(file).Append("k05x", 3000); }), 0);
  EXPECT_EQ(a.table->IndexList(2).Count(), 11);
  EXPECT_GT(a.table->LoadCount(), loads);
  EXPECT_EQ(a.table->IndexList(0).Count(), 11);
  EXPECT_EQ(a.table->IndexList(1).Count(), 11);
  EXPECT_EQ(KeysInIndexOrder(a)[6], "k05x");
  const auto records = a.Records();  // read past the file size first seen
  ASSERT_EQ(records.size(), 11u);
  EXPECT_EQ(records.at(11), "k05x");

  ASSERT_EQ(InChild([&] { SafetyTable(file).Append("a", 100); }), 0);
  EXPECT_EQ(a.table->IndexList(2).Count(), 11);  // loaded: stays as loaded until caught up
  a.table->CatchUp();
  EXPECT_EQ(a.table->IndexList(0).Count(), 12);
  EXPECT_EQ(KeysInIndexOrder(a).front(), "a");
  a.Append("z", 10);
  EXPECT_EQ(WalkChains(file), "");
  EXPECT_EQ(KeysInIndexOrder(a).back(), "z");
}

// A delete loads no chain: the chains loaded after it, in this process and
// in another, skip the deleted record.
TEST(KelpTableIOProcesses, ChainsLoadedAfterADeleteSkipTheRecord) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  {
    SafetyTable t(file);
    t.Delete(4);  // k03, found through the record list alone
    EXPECT_EQ(t.table->IndexList(2).Count(), 9);
    const auto keys = KeysInIndexOrder(t);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "k03"), 0);
  }
  ASSERT_EQ(InChild([&] { SafetyTable(file).Delete(6); }), 0);  // k05
  SafetyTable fresh(file);
  EXPECT_EQ(KeysInIndexOrder(fresh),
            (std::vector<std::string>{"k00", "k01", "k02", "k04", "k06", "k07", "k08", "k09"}));
  fresh.Append("k035", 100);
  EXPECT_EQ(WalkChains(file), "");
  EXPECT_EQ(KeysInIndexOrder(fresh)[3], "k035");
}

// Three processes append, modify and delete at random on one table.
TEST(KelpTableIOProcesses, RandomWritersInThreeProcessesKeepEveryChainWhole) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  std::vector<pid_t> children;
  for (int w = 0; w < 3; ++w) {
    pid_t pid = ::fork();
    if (pid == 0) {
      int code = 0;
      try {
        std::mt19937 random(unsigned(w) * 7919u + 1);
        SafetyTable t(file);
        for (int op = 0; op < 120; ++op) {
          const std::string key = "k" + std::to_string(100 + random() % 900);
          const int size = int(20 + random() % 300);
          const std::string error = ErrorOf([&] {
            const int32_t count = t.table->IndexList(0).Count();
            const int kind = int(random() % 4);
            if (kind == 0 || count < 3) {
              t.Append(key, size);
              return;
            }
            const int32_t pos = int32_t(random() % uint32_t(count));
            Row r(*t.table);
            r.SetText(1, key);
            r.SetBlob(2, VFor(key, size));
            r.SetActive(0, false);
            if (kind == 3)
              t.table->DeleteRecord(pos, false);
            else
              t.table->ModifyRecord(r.Buffers(), pos, false);
          });
          if (!error.empty() && error != "Record not found or changed by another user") {
            std::fprintf(stderr, "writer %d, operation %d: %s\n", w, op, error.c_str());
            code = 4;
            break;
          }
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "writer %d: %s\n", w, e.what());
        code = 3;
      }
      ::_exit(code);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_EQ(WalkChains(file), "");
  SafetyTable t(file);
  for (const auto& [id, key] : t.Records()) EXPECT_NE(key, "") << "record " << id << " torn";
  const auto keys = KeysInIndexOrder(t);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.size(), std::size_t(t.table->IndexList(0).Count()));
}

}  // namespace
}  // namespace quillo::testing
