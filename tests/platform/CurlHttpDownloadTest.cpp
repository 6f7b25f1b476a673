/*
 * Tests Download, which feeds body bytes to a sink callback and reports progress to a callback
 * whose false return stops the transfer. The calls run against a local update server and against
 * ScriptedHttp. On success the reply's Body stays empty because the bytes went to the sink. Each
 * failure raises EHttpError of its kind and never feeds the sink an error page or bytes past
 * MaxBytes. An exception thrown by the sink reaches the caller.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "platform/ports/CurlHttpClient.h"
#include "platform/testing/ScriptedHttp.h"
#include "support/FixtureUpdateServer.h"

namespace quillo {
namespace {

using testing::FixtureUpdateServer;

// Holds what the two callbacks saw in the streaming test: the bytes, the last received count and
// how many progress calls came.
struct Fetched {
  std::string body;
  std::uint64_t lastReceived = 0;
  int progressCalls = 0;
};

THttpRequest Get(const std::string& url) {
  THttpRequest r;
  r.Url = url;
  return r;
}

TEST(CurlHttpDownload, StreamsTheBodyAndReportsProgress) {
  FixtureUpdateServer server;
  const std::string zip(300 * 1024, 'z');
  server.Put("updatetool.zip", zip);
  Fetched f;
  const THttpReply reply = CurlHttpClient().Download(
      Get(server.Base() + "updatetool.zip"), {},
      [&](const char* data, std::size_t size) { f.body.append(data, size); },
      [&](std::uint64_t received, std::uint64_t) {
        ++f.progressCalls;
        f.lastReceived = received;
        return true;
      });
  EXPECT_EQ(reply.Status, 200);
  EXPECT_TRUE(reply.Body.empty());
  EXPECT_EQ(f.body, zip);
  EXPECT_GT(f.progressCalls, 0);
  // The last progress report equals the full size, so progress counts the bytes received and ends
  // on the total.
  EXPECT_EQ(f.lastReceived, zip.size());
  // The log shows exactly one request, for the path under /QuilloUP/ that Base() supplies.
  EXPECT_EQ(server.Log(), std::vector<std::string>{"/QuilloUP/updatetool.zip"});
}

// Every way a download fails raises its kind, and the sink never sees an
// error page or bytes past the cap.
TEST(CurlHttpDownload, FailuresRaiseTheirKind) {
  struct Case {
    const char* name;
    std::function<void(FixtureUpdateServer&)> arrange;
    THttpDownloadOptions options;
    bool stopAfterASecond;
    THttpErrorKind kind;
  };
  THttpDownloadOptions small;
  small.MaxBytes = 1 << 20;
  THttpDownloadOptions quickStall;
  quickStall.StallTimeoutMs = 1000;
  const Case cases[] = {
      {"missing", [](FixtureUpdateServer& s) { s.Missing("MB/x.zip"); }, {}, false, THttpErrorKind::Status},
      {"stalled", [](FixtureUpdateServer& s) { s.Stalled("MB/x.zip"); }, quickStall, false, THttpErrorKind::Timeout},
      {"stalled then stopped", [](FixtureUpdateServer& s) { s.Stalled("MB/x.zip"); }, {}, true,
       THttpErrorKind::Cancelled},
      {"oversized", [](FixtureUpdateServer& s) { s.Oversized("MB/x.zip", 8 << 20); }, small, false,
       THttpErrorKind::TooLarge},
  };
  for (const Case& c : cases) {
    FixtureUpdateServer server;
    server.Put("MB/x.zip", "PK-pack-bytes-of-a-template-pack");
    c.arrange(server);
    std::uint64_t sunk = 0;
    const auto start = std::chrono::steady_clock::now();
    try {
      CurlHttpClient().Download(
          Get(server.Base() + "MB/x.zip"), c.options,
          [&](const char*, std::size_t size) { sunk += size; },
          [&](std::uint64_t, std::uint64_t) {
            // With stopAfterASecond set, this returns false after one second, so the stalled
            // download under default options ends as Cancelled and not as Timeout.
            return !c.stopAfterASecond || std::chrono::steady_clock::now() - start < std::chrono::seconds(1);
          });
      ADD_FAILURE() << c.name << ": no error";
    } catch (const EHttpError& e) {
      EXPECT_EQ(e.Kind(), c.kind) << c.name << ": " << e.what();
    }
    // Every case must keep the bytes sunk within its MaxBytes. In the missing case nothing at all
    // may reach the sink, not even the body of the error page.
    EXPECT_LE(sunk, c.options.MaxBytes) << c.name;
    if (c.kind == THttpErrorKind::Status) {
      EXPECT_EQ(sunk, 0u) << c.name;
    }
  }
}

TEST(CurlHttpDownload, ASinkErrorEndsTheDownloadAndReachesTheCaller) {
  FixtureUpdateServer server;
  server.Put("MB/x.zip", std::string(100000, 'a'));
  EXPECT_THROW(CurlHttpClient().Download(
                   Get(server.Base() + "MB/x.zip"), {},
                   [](const char*, std::size_t) { throw std::runtime_error("disk full"); }, {}),
               std::runtime_error);
}

TEST(CurlHttpDownload, ScriptedClientsDownloadThroughSend) {
  ScriptedHttp http;
  http.ExpectReply("pack");
  std::string body;
  http.Download(Get("https://u.example/QuilloUP/MB/a.zip"), {},
                [&](const char* d, std::size_t n) { body.append(d, n); }, {});
  EXPECT_EQ(body, "pack");
  // ScriptedHttp carries a download through Send, and the recorded options show the default
  // MaxBytes copied into MaxReplyBytes.
  EXPECT_EQ(http.History().at(0).options.MaxReplyBytes, THttpDownloadOptions{}.MaxBytes);
}

}  // namespace
}  // namespace quillo
