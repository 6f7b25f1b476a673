/*
 * Tests the database file lock across objects and processes. A child process opens the same file,
 * takes the lock and signals through a pipe. The parent then tries to lock with a host whose retry
 * count and wait time bound how long Lock keeps trying before it throws "Wait for unlock time
 * out". Nested locks by one object are counted, and a waiting process must get the lock between
 * other holders' quick lock and unlock rounds.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "dbengine/file/KelpDBFileIO.h"
#include "dbengine/support/KelpDBTestFiles.h"

namespace quillo {
namespace {

using testing::ErrorOf;

// Host that gives Lock its retry count and its wait per retry in milliseconds. failures is mutable
// because the override is const, and it rises each time Lock asks for the retry count, so a test
// can tell that Lock met a held lock.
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
  // In the child, an exception or a failed pipe write gives a non-zero exit code for AwaitChild to
  // report; _exit leaves without running the copied process's atexit handlers or static
  // destructors.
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
  // Returns the pipe's read end; the caller reads one byte from it to know the lock is held before
  // it starts timing.
  readyFd = fds[0];
  return pid;
}

void AwaitChild(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The child must end normally with code 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(KelpDBLock, LockHeldByAnotherProcessTimesOut) {
  testing::TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  int ready = -1;
  pid_t pid = HoldLockInChild(file, 400, ready);
  ASSERT_GT(pid, 0);
  char c;
  // Waits until the child holds the lock, so the parent's attempt meets it.
  ASSERT_EQ(::read(ready, &c, 1), 1);
  ::close(ready);

  LockSettings settings(3, 10);
  TKelpDBFileIO io(&settings);
  io.Open(file, mtDisk, false);  // the second descriptor of Open must not drop anything
  auto start = std::chrono::steady_clock::now();
  // Three retries of 10 ms end long before the child's 400 ms hold does.
  EXPECT_EQ(ErrorOf([&] { io.Lock(); }), "Wait for unlock time out");
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, std::chrono::milliseconds(30));  // 3 waits of 10 ms
  // Creating a table meets the same lock and writes nothing.
  EXPECT_EQ(ErrorOf([&] { io.CreateTable("T", {{"A", ftInteger, 0, 0}}); }), "Wait for unlock time out");
  // Still 3821 bytes, so nothing was written.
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
  // At least one attempt failed during the child's 60 ms hold before a later retry succeeded.
  EXPECT_GT(settings.failures, 0);
  io.Unlock();
  AwaitChild(pid);
}

TEST(KelpDBLock, NestedLocksOfOneObjectCount) {
  testing::TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  LockSettings settings(2, 1);
  TKelpDBFileIO io(&settings), other(&settings);
  io.Open(file, mtDisk, false);
  other.Open(file, mtDisk, false);
  io.Lock();
  // A second Lock by the same object succeeds at once.
  EXPECT_EQ(ErrorOf([&] { io.Lock(); }), "");
  EXPECT_EQ(ErrorOf([&] { other.Lock(); }), "Wait for unlock time out");
  io.Unlock();  // the outer lock still holds
  EXPECT_EQ(ErrorOf([&] { other.Lock(); }), "Wait for unlock time out");
  io.Unlock();
  // Only after the matching second Unlock can another object take the lock.
  EXPECT_EQ(ErrorOf([&] { other.Lock(); }), "");
  other.Unlock();
}

// Three processes take the lock, hold it briefly and ask again at once, for
// a while; a fourth that waits must still get it within its time-out.
TEST(KelpDBLock, AWaitingProcessIsServedBetweenAnotherHoldersOperations) {
  testing::TempFolder dir;
  std::string file = testing::CreatePlainDatabase(dir);
  std::vector<pid_t> busy;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  for (int k = 0; k < 3; ++k) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      int code = 0;
      try {
        LockSettings forever(0, 1);
        TKelpDBFileIO io(&forever);
        io.Open(file, mtDisk, false);
        char ok = 'L';
        if (::write(fds[1], &ok, 1) != 1) code = 2;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        while (std::chrono::steady_clock::now() < until) {
          io.Lock();
          ::usleep(3000);
          io.Unlock();
        }
      } catch (...) {
        code = 1;
      }
      ::_exit(code);
    }
    busy.push_back(pid);
  }
  ::close(fds[1]);
  for (int k = 0; k < 3; ++k) {
    char c;
    // Waits until all three children have opened the file.
    ASSERT_EQ(::read(fds[0], &c, 1), 1);
  }
  ::close(fds[0]);
  ::usleep(50000);
  // Twenty retries of 20 ms give each of the five rounds about 400 ms, while the children keep
  // relocking for 600 ms.
  LockSettings settings(20, 20);  // 400 ms
  TKelpDBFileIO io(&settings);
  io.Open(file, mtDisk, false);
  for (int round = 0; round < 5; ++round) {
    EXPECT_EQ(ErrorOf([&] { io.Lock(); }), "") << "round " << round;
    io.Unlock();
  }
  for (pid_t pid : busy) AwaitChild(pid);
}

}  // namespace
}  // namespace quillo
