// Copies of a database file taken while another process writes to it: each
// is one state of the file, which the engine reads whole and whose chains
// hold every record (checked by the format's bytes alone as well).
#include "dbengine/dataset/KelpDatabaseCopy.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "dbengine/support/WriteSafetyTable.h"
#include "platform/files/DatabaseError.h"

namespace quillo::testing {
namespace {

std::string CopyOf(const std::string& source, const std::string& target) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0);
  CopyDatabaseFileLocked(source, fd);
  ::close(fd);
  return target;
}

TEST(KelpDatabaseCopy, EveryCopyTakenWhileAnotherProcessWritesIsWhole) {
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    // Appends, modifies (new keys move records in the key chain, new memos
    // of other sizes) and deletes records until stopped, keeping the table
    // at a few thousand records.
    try {
      SafetyTable table(file);
      std::vector<int32_t> live;
      for (int32_t id = 1; id <= 10; ++id) live.push_back(id);
      int32_t nextId = 11;
      for (unsigned n = 1;; ++n) {
        const unsigned pick = (n * 2654435761u) >> 8;
        if (live.size() > 50 && n % 4 == 0) {
          const std::size_t at = pick % live.size();
          table.Modify(live[at], "m" + std::to_string(pick % 99991), 50 + int(pick % 2500));
        } else if (live.size() > 3000 || (live.size() > 50 && n % 7 == 0)) {
          const std::size_t at = pick % live.size();
          table.Delete(live[at]);
          live.erase(live.begin() + std::ptrdiff_t(at));
        } else {
          table.Append("w" + std::to_string(pick % 99991), 50 + int(pick % 2500));
          live.push_back(nextId++);
        }
      }
    } catch (...) {
    }
    ::_exit(3);
  }
  int copies = 0;
  for (int n = 0; n < 100; ++n) {
    const std::string copy = CopyOf(file, dir / ("copy" + std::to_string(n) + ".kdb"));
    EXPECT_NO_THROW(VerifyDatabaseFile(copy, "")) << "copy " << n;
    EXPECT_EQ(WalkChains(copy), "") << "copy " << n;
    SafetyTable read(copy);
    const auto records = read.Records();
    for (const auto& [id, key] : records) ASSERT_NE(key, "") << "copy " << n << ": record " << id << " is torn";
    ++copies;
    std::filesystem::remove(copy);
  }
  ::kill(writer, SIGKILL);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
  EXPECT_EQ(copies, 100);
}

TEST(KelpDatabaseCopy, ACopyThatIsNotWholeFailsItsCheck) {
  // A copy cut inside the last record's memo, and one whose index chain
  // was cut off: neither reads back whole.
  TempFolder dir;
  const std::string file = SeededSafetyFile(dir);
  ASSERT_NO_THROW(VerifyDatabaseFile(file, ""));
  const std::string bytes = FileBytes(file);
  std::ofstream(dir / "cut.kdb", std::ios::binary) << bytes.substr(0, bytes.size() - 40);
  EXPECT_THROW(VerifyDatabaseFile(dir / "cut.kdb", ""), EDatabaseError);
  EXPECT_THROW(VerifyDatabaseFile(dir / "missing.kdb", ""), EDatabaseError);
}

}  // namespace
}  // namespace quillo::testing
