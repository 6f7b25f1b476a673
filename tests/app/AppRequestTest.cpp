#include "app/AppRequest.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <QtGlobal>
#include <filesystem>

#include "AppTestSupport.h"
#include "app/AppRequestQueue.h"
#include "core/text/qmvfun.h"

namespace quillo {
namespace {

TEST(AppRequestFrame, IsTwelveLittleEndianBytes) {
  const auto frame = EncodeAppRequest({1, -2});
  const unsigned char expected[12] = {0x01, 0x24, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(frame.begin(), frame.end(), expected));
  const std::string bytes(reinterpret_cast<const char*>(frame.data()), frame.size());
  EXPECT_EQ(DecodeAppRequest(bytes), (TAppRequest{1, -2}));
  EXPECT_FALSE(DecodeAppRequest(bytes.substr(0, 11)));
  EXPECT_FALSE(DecodeAppRequest(bytes + '\0'));
  EXPECT_FALSE(DecodeAppRequest("\x02\x24" + bytes.substr(2)));
}

TEST(AppRequestFrame, InstanceFolderIsPrivate) {
  testing::TempFolder owned;
  const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(owned.str()));
  EXPECT_EQ(InstanceFolder("/home/u/quillo/"), owned.str() + "/");
  ::chmod(owned.str().c_str(), 0755);  // others may enter: the program folder instead
  EXPECT_EQ(InstanceFolder("/home/u/quillo/"), "/home/u/quillo/");
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(InstanceFolder("/home/u/quillo"), "/home/u/quillo/");
  qputenv("XDG_RUNTIME_DIR", saved);
  EXPECT_EQ(InstanceSocketPath("/run/x/"), "/run/x/Quillo_01 FOR ZUVIVUVUDO");
}

// A folder whose path leaves no room for the socket's name: the socket lies in
// the user's private temporary folder under a name of its own for each
// folder, known to a later start before the running one has listened; the
// note beside the lock, when this user wrote it, says where it listens.
TEST(AppRequestFrame, ALongFolderHasAShortSocketOfItsOwn) {
  testing::TempFolder temp;
  const std::string folder = temp.str() + "/" + std::string(111 - temp.str().size() - 2, 'r') + "/";
  const std::string other = temp.str() + "/" + std::string(111 - temp.str().size() - 2, 's') + "/";
  ASSERT_EQ(folder.size(), 111u);
  std::filesystem::create_directory(folder);
  const std::string socket = InstanceSocketPath(folder);
  EXPECT_EQ(socket.rfind(GetTempDir() + "/", 0), 0u) << socket;
  EXPECT_LT(socket.size(), sizeof(sockaddr_un::sun_path));
  EXPECT_EQ(InstanceSocketPath(folder), socket) << "the same from start to start";
  EXPECT_NE(InstanceSocketPath(other), socket);
  EXPECT_EQ(RunningInstanceSocket(folder), socket) << "no note yet";
  apptest::WriteFile(InstanceSocketNotePath(folder), "/tmp/quillo-1/q");
  EXPECT_EQ(RunningInstanceSocket(folder), "/tmp/quillo-1/q");
}

TEST(AppRequestQueue, RequestsArrivingDuringARequestOrBusyWorkWaitAndRunInOrder) {
  std::vector<std::string> log;
  bool busy = false;
  TAppRequestQueue* self = nullptr;
  TAppRequestQueue queue([&](TAppRequest r) {
    log.push_back("start " + std::to_string(r.wParam));
    // A request's message box runs the event loop: the next request arrives inside it.
    if (r.wParam == 1) self->Post({2, 0});
    if (r.wParam == 3) throw std::runtime_error("handler failed");
    log.push_back("end " + std::to_string(r.wParam));
  });
  self = &queue;
  queue.SetBusyTest([&] { return busy; });

  queue.Post({1, 0});
  EXPECT_EQ(log, (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2"}));

  log.clear();
  busy = true;  // an order save waits in its duplicate prompt
  queue.Post({4, 0});
  queue.Post({5, 0});
  queue.Resume();
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(queue.Waiting(), 2u);
  busy = false;
  queue.Resume();
  EXPECT_EQ(log, (std::vector<std::string>{"start 4", "end 4", "start 5", "end 5"}));

  // A failing request leaves the queue able to run the next one.
  EXPECT_THROW(queue.Post({3, 0}), std::runtime_error);
  EXPECT_FALSE(queue.Running());
  log.clear();
  queue.Post({6, 0});
  EXPECT_EQ(log, (std::vector<std::string>{"start 6", "end 6"}));
}

}  // namespace
}  // namespace quillo
