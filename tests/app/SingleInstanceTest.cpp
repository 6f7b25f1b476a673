/*
 * Tests TSingleInstance, which claims a lock per runtime folder (First, Second or NoLock) and,
 * once it holds the lock, listens on a local socket for app request frames. RawPeer writes
 * arbitrary bytes to that socket, Frame builds a frame whose first four bytes hold any message id,
 * and SendAppRequest is the regular client. Claim must succeed before Listen; SocketPath tells a
 * later start where to connect.
 */
#include "app/SingleInstance.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/AppRequestClient.h"

namespace quillo {
namespace {

using testing::TempFolder;
using apptest::WaitUntil;

// A raw connection to the instance's socket.
class RawPeer {
 public:
  // Connects in the constructor. A failed connect is only recorded, to be read through Connected.
  explicit RawPeer(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawPeer() { Close(); }
  bool Connected() const { return connected_; }
  // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE that
  // would end the test process.
  void Send(const std::string& bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // Resets fd_ to -1, so calling it again, or the destructor after it, closes nothing twice.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  bool connected_ = false;
};

// Encodes the request, then overwrites its first four bytes with id. For example, Frame(0x2402, 1,
// 0) differs from a valid frame only in that id.
std::string Frame(std::int32_t id, std::int32_t wParam, std::int32_t lParam) {
  auto bytes = EncodeAppRequest({wParam, lParam});
  std::string frame(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::memcpy(frame.data(), &id, 4);  // little-endian machine
  return frame;
}

// The lock is released when its holder is destroyed, so the same object that got Second can claim
// again and get First.
TEST(SingleInstance, OneLiveHolderAtATime) {
  TempFolder runtime;
  auto first = std::make_unique<TSingleInstance>(runtime.str() + "/");
  EXPECT_EQ(first->Claim(), TSingleInstance::TClaim::First);
  TSingleInstance second(runtime.str() + "/");
  EXPECT_EQ(second.Claim(), TSingleInstance::TClaim::Second);
  first.reset();
  EXPECT_EQ(second.Claim(), TSingleInstance::TClaim::First);

  // A runtime folder that does not exist gives NoLock rather than First.
  TSingleInstance nowhere(runtime / "missing/");
  EXPECT_EQ(nowhere.Claim(), TSingleInstance::TClaim::NoLock);
}

TEST(SingleInstance, DropsBadFramesAndGoesOnServing) {
  TempFolder runtime;
  TSingleInstance instance(runtime.str() + "/");
  ASSERT_EQ(instance.Claim(), TSingleInstance::TClaim::First);
  // A socket left behind by an instance that is gone does not stop the holder.
  apptest::WriteFile(instance.SocketPath(), "stale");
  std::vector<TAppRequest> received;
  // The callback runs once for each accepted frame; received is read only after WaitUntil.
  ASSERT_TRUE(instance.Listen([&](TAppRequest r) { received.push_back(r); }));

  RawPeer silent(instance.SocketPath());  // connects and never sends
  ASSERT_TRUE(silent.Connected());
  const std::string good = Frame(WM_APPREQUEST, 2, 77);
  // The bad frames are: a short frame (8 bytes), a frame plus four extra bytes, a frame with the
  // wrong id, and nothing at all.
  const std::string bad[] = {good.substr(0, 8), good + good.substr(0, 4),
                             Frame(0x2402, 1, 0), std::string()};
  for (const std::string& bytes : bad) {
    RawPeer peer(instance.SocketPath());
    ASSERT_TRUE(peer.Connected());
    peer.Send(bytes);
  }
  ASSERT_TRUE(SendAppRequest(instance.SocketPath(), {1, 0}, std::chrono::seconds(5)));
  RawPeer last(instance.SocketPath());
  last.Send(good);
  last.Close();

  ASSERT_TRUE(WaitUntil([&] { return received.size() >= 2; }));
  WaitUntil([] { return false; }, 100);  // anything late would show now
  // Only the regular client's request and the final valid frame arrive, in that order. The silent
  // peer and the bad frames did not block either one.
  EXPECT_EQ(received, (std::vector<TAppRequest>{{1, 0}, {2, 77}}));
}

// A folder too long for a local socket (111 characters): the holder listens
// in a short private folder and a later start finds it through the note.
TEST(SingleInstance, ALongFolderStillHandsOver) {
  TempFolder temp;
  // The folder path always comes to 111 characters. For example, a 20-character temp path gets 89
  // r's: 20 + 1 + 89 + 1 = 111.
  const std::string folder = temp.str() + "/" + std::string(111 - temp.str().size() - 2, 'r') + "/";
  std::filesystem::create_directory(folder);
  TSingleInstance first(folder);
  ASSERT_EQ(first.Claim(), TSingleInstance::TClaim::First);
  std::vector<TAppRequest> received;
  ASSERT_TRUE(first.Listen([&](TAppRequest r) { received.push_back(r); }));

  TSingleInstance second(folder);
  ASSERT_EQ(second.Claim(), TSingleInstance::TClaim::Second);
  // The second start finds the holder's short socket path, not one under the long folder.
  EXPECT_EQ(second.SocketPath(), first.SocketPath());
  ASSERT_TRUE(SendAppRequest(second.SocketPath(), {1, 0}, std::chrono::seconds(5)));
  ASSERT_TRUE(WaitUntil([&] { return received.size() >= 1; }));
  EXPECT_EQ(received, (std::vector<TAppRequest>{{1, 0}}));
}

}  // namespace
}  // namespace quillo
