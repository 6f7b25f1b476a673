// The real executable as a second start, against a lock and a socket the
// test holds in place of a running instance.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <QLockFile>
#include <cstring>

#include "AppTestSupport.h"
#include "app/AppRequest.h"

namespace quillo {
namespace {

using apptest::FilesIn;
using apptest::ProgramFolders;
using apptest::QuilloProcess;

class HeldInstance {
 public:
  explicit HeldInstance(const std::string& runtime)
      : lock_(QString::fromStdString(InstanceLockPath(runtime))) {
    lock_.setStaleLockTime(0);
    locked_ = lock_.tryLock(0);
  }
  ~HeldInstance() {
    if (listener_ >= 0) ::close(listener_);
  }
  bool Locked() const { return locked_; }

  bool Listen(const std::string& path) {
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
           ::listen(listener_, 4) == 0;
  }

  // Everything the one connection waiting in the backlog sent.
  std::string Received() {
    const int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (peer < 0) return "<no connection>";
    std::string bytes;
    char buffer[64];
    ssize_t n;
    while ((n = ::recv(peer, buffer, sizeof buffer, 0)) > 0) bytes.append(buffer, std::size_t(n));
    ::close(peer);
    return bytes;
  }

 private:
  QLockFile lock_;
  bool locked_ = false;
  int listener_ = -1;
};

TEST(SecondStart, SendsOneFrameWhoseWParamSaysWhetherToCollect) {
  struct Case {
    std::vector<std::string> args;
    std::int32_t wParam;
  };
  const Case cases[] = {{{"gettext"}, 1}, {{"GETTEXT"}, 0}, {{}, 0}, {{"x"}, 0}, {{"gettext", "more"}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no argument" : c.args.front());
    ProgramFolders folders;
    HeldInstance instance(folders.Runtime());
    ASSERT_TRUE(instance.Locked());
    ASSERT_TRUE(instance.Listen(InstanceSocketPath(folders.Runtime())));

    const auto before = FilesIn(folders.program.str());
    QuilloProcess second(c.args, folders.Env());
    ASSERT_TRUE(second.Started());
    ASSERT_TRUE(second.WaitForEnd());
    EXPECT_EQ(second.ExitCode(), 0);

    const std::string frame = instance.Received();
    ASSERT_EQ(frame.size(), kAppRequestFrameSize);
    EXPECT_EQ(DecodeAppRequest(frame), (TAppRequest{c.wParam, 0}));
    EXPECT_EQ(FilesIn(folders.program.str()), before) << "the second start wrote into its program folder";
  }
}

// The lost request is said on the terminal, and in a window where there is a
// desktop (the start may come from a browser menu, with no terminal to read).
TEST(SecondStart, SaysSoWhenTheLockHolderNeverListens) {
  for (const bool desktop : {false, true}) {
    SCOPED_TRACE(desktop ? "with a desktop" : "without a desktop");
    ProgramFolders folders;
    HeldInstance instance(folders.Runtime());
    ASSERT_TRUE(instance.Locked());
    auto env = folders.Env();
    if (!desktop)
      for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env[name] = "";
    const std::string errors = folders.runtime / "stderr";

    const auto before = FilesIn(folders.program.str());
    QuilloProcess second({"gettext"}, env, errors);
    ASSERT_TRUE(second.Started());
    auto said = [&] { return apptest::ReadFile(errors).find("无法把请求交给它") != std::string::npos; };
    if (desktop) {
      ASSERT_TRUE(apptest::WaitUntil(said)) << "still waiting for an instance that never listens";
      // The window waits for the seller to read it.
      EXPECT_FALSE(second.WaitForEnd(1500)) << "ended without a window";
    } else {
      EXPECT_TRUE(second.WaitForEnd()) << "still waiting for an instance that never listens";
      EXPECT_EQ(second.ExitCode(), 1);
      EXPECT_TRUE(said());
    }
    EXPECT_EQ(FilesIn(folders.program.str()), before);
  }
}

}  // namespace
}  // namespace quillo
