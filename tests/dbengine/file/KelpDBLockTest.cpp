#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/support/KelpDBTestFiles.h"

namespace quillo {
namespace {

using testing::ErrorOf;

struct LockSettings : TKelpDBFileIOHost {
  int retries, wait;
  mutable int failures = 0;
  LockSettings(int r, int w) : retries(r), wait(w) {}
  int LockRetryCount() const override {
    ++failures;
    return retries;
  }
  int LockWaitTime() const override { return wait; }
};

// Another process opens the file, takes the lock, reports through a pipe and
// holds the lock for holdMs before it closes.
pid_t HoldLockInChild(const std::string& file, int holdMs, int& readyFd) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    int code = 0;
    try {
      TKelpDBFileIO io;
      io.Open(file, mtDisk, false);
      io.Lock();
      char ok = 'L';
      if (::write(fds[1], &ok, 1) != 1) code = 2;
      ::usleep(useconds_t(holdMs) * 1000);
      io.Unlock();
    } catch (...) {
      code = 1;
    }
    ::_exit(code);
  }
  ::close(fds[1]);
  readyFd = fds[0];
  return pid;
}

void AwaitChild(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(KelpDBLock, LockHeldByAnotherProcessTimesOut) {
  testing::TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  int ready = -1;
  pid_t pid = HoldLockInChild(file, 400, ready);
  ASSERT_GT(pid, 0);
  char c;
  ASSERT_EQ(::read(ready, &c, 1), 1);
  ::close(ready);

  LockSettings settings(3, 10);
  TKelpDBFileIO io(&settings);
  io.Open(file, mtDisk, false);  // the second descriptor of Open must not drop anything
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ErrorOf([&] { io.Lock(); }), "Wait for unlock time out");
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(settings.failures, 4);  // 4 tries, 3 waits in between
  EXPECT_GE(elapsed, std::chrono::milliseconds(30));
  // Creating a table meets the same lock and writes nothing.
  EXPECT_EQ(ErrorOf([&] { io.CreateTable("T", {{"A", ftInteger, 0, 0}}); }), "Wait for unlock time out");
  EXPECT_EQ(io.FileSize(), 3821);
  AwaitChild(pid);
}

TEST(KelpDBLock, LockReleasedInTimeIsTaken) {
  testing::TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  int ready = -1;
  pid_t pid = HoldLockInChild(file, 60, ready);
  ASSERT_GT(pid, 0);
  char c;
  ASSERT_EQ(::read(ready, &c, 1), 1);
  ::close(ready);

  LockSettings settings(200, 10);
  TKelpDBFileIO io(&settings);
  io.Open(file, mtDisk, false);
  EXPECT_EQ(ErrorOf([&] { io.Lock(); }), "");
  EXPECT_GT(settings.failures, 0);
  io.Unlock();
  AwaitChild(pid);
}

TEST(KelpDBLock, SecondLockOfTheSameObjectFails) {
  testing::TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  LockSettings settings(2, 1);
  TKelpDBFileIO io(&settings), other(&settings);
  io.Open(file, mtDisk, false);
  other.Open(file, mtDisk, false);
  io.Lock();
  EXPECT_EQ(ErrorOf([&] { io.Lock(); }), "Wait for unlock time out");
  EXPECT_EQ(ErrorOf([&] { other.Lock(); }), "Wait for unlock time out");
  io.Unlock();
  EXPECT_EQ(ErrorOf([&] { other.Lock(); }), "");
  other.Unlock();
}

}  // namespace
}  // namespace quillo
