// The real executable as a first start, offscreen in a temporary program
// folder with [IECCB] FromClipbrd=0: it takes the lock, serves later starts,
// and a crashed instance's lock is taken over by the next start.
#include <gtest/gtest.h>

#include <filesystem>

#include "AppTestSupport.h"
#include "app/AppRequest.h"
#include "app/AppRequestClient.h"

namespace quillo {
namespace {

using apptest::ProgramFolders;
using apptest::QuilloProcess;
using apptest::WaitUntil;

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Waits until an instance listens on the socket (a request for the front only).
bool WaitForListener(const std::string& socket, const QuilloProcess& instance) {
  return WaitUntil([&] {
    return !instance.Running() || SendAppRequest(socket, {0, 0}, std::chrono::milliseconds(100));
  }) && instance.Running();
}

// A later start with "gettext" makes the running instance save the clipboard
// as Log/ClipCapture.
void ExpectGettextReachesTheInstance(const ProgramFolders& folders) {
  const std::string capture = folders.program / "Log/ClipCapture";
  std::filesystem::remove(capture);
  QuilloProcess second({"gettext"}, folders.Env());
  ASSERT_TRUE(second.WaitForEnd());
  EXPECT_EQ(second.ExitCode(), 0);
  EXPECT_TRUE(WaitUntil([&] { return Exists(capture); })) << "the request never reached the handler";
}

TEST(FirstStart, ServesLaterStartsAndAStaleLockIsTakenOver) {
  ProgramFolders folders;
  // The browser-integration check off: its context-menu question would hold the start.
  apptest::WriteFile(folders.program / "QuilloSet.ini", "[IECCB]\r\nFromClipbrd=0\r\n[IESCB]\r\nIECheck=0\r\n");
  const std::string socket = InstanceSocketPath(folders.Runtime());

  QuilloProcess first({}, folders.Env());
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(WaitForListener(socket, first));
  ExpectGettextReachesTheInstance(folders);

  first.Kill();  // SIGKILL: lock file and socket stay behind
  ASSERT_TRUE(Exists(InstanceLockPath(folders.Runtime())));

  // Started with an argument, the program collects the clipboard when its
  // window first shows, although [IECCB] FromClipbrd is 0 (the probes of
  // WaitForListener, wParam 0, collect nothing under that setting).
  std::filesystem::remove(folders.program / "Log/ClipCapture");
  QuilloProcess next({"x"}, folders.Env());
  ASSERT_TRUE(next.Started());
  EXPECT_TRUE(WaitUntil([&] { return Exists(folders.program / "Log/ClipCapture"); }));
  // It serves, so it took the lock instead of ending as a second start.
  ASSERT_TRUE(WaitForListener(socket, next));
  ExpectGettextReachesTheInstance(folders);
  EXPECT_TRUE(next.Running());
}

// A new seller's start on a damaged folder: a start-up message stays open
// (nobody answers it here). A later start is taken meanwhile and ends at
// once; its request waits for the main window, so nothing is collected while
// the message is open. Also for a program folder too long for a socket
// beside the lock, with no private runtime folder.
TEST(FirstStart, ALaterStartIsTakenWhileAStartUpMessageIsOpen) {
  for (const bool longFolder : {false, true}) {
    SCOPED_TRACE(longFolder ? "long program folder" : "runtime folder");
    ProgramFolders folders;
    std::string program = folders.program.str();
    auto env = folders.Env();
    std::string instanceFolder = folders.Runtime();
    if (longFolder) {
      program += "/" + std::string(100 - program.size(), 'p');
      std::filesystem::create_directory(program);
      WriteDeliveredDatabases(program);
      env["QUILLO_PROGRAM_DIR"] = program;
      env["XDG_RUNTIME_DIR"] = "";
      instanceFolder = program + "/";
    }
    std::filesystem::remove(program + "/KDDGZ.tdb");  // said at start, in a message
    const std::string capture = program + "/Log/ClipCapture";

    QuilloProcess first({}, env);
    ASSERT_TRUE(first.Started());
    ASSERT_TRUE(WaitUntil([&] { return Exists(InstanceLockPath(instanceFolder)); }));
    QuilloProcess second({"gettext"}, env);
    ASSERT_TRUE(second.WaitForEnd());
    EXPECT_EQ(second.ExitCode(), 0) << "the request was not taken";
    WaitUntil([] { return false; }, 500);
    EXPECT_TRUE(first.Running());
    EXPECT_FALSE(Exists(capture)) << "a request ran before the main window had shown";
  }
}

}  // namespace
}  // namespace quillo
