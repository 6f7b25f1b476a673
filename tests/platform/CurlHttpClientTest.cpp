/*
 * Tests CurlHttpClient against servers started inside each test. Send must put the given request
 * on the wire byte for byte and return the reply. A status outside 2xx, a reply over the cap, a
 * timeout, a refused or cut-short connection, a scheme other than http or https, or an untrusted
 * certificate must each raise EHttpError of its own kind. Post builds the form request the tests
 * send. KindOfFailure reduces a call to the error kind it raised.
 */
#include "platform/ports/CurlHttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "support/LocalHttpServer.h"
#include "support/RawReplyServer.h"
#include "support/TempFolder.h"
#include "support/TestCertificates.h"

namespace quillo {
namespace {

using testing::LocalHttpServer;
using testing::RawReplyServer;

// Builds an HTTP/1.0 form post with exactly three headers; PostsExactlyTheGivenRequest checks that
// the server sees these and no others.
THttpRequest Post(const std::string& url, std::string body) {
  THttpRequest r;
  r.Method = "POST";
  r.Url = url;
  r.Http10 = true;
  r.Headers = {{"Content-Type", "application/x-www-form-urlencoded"},
               {"Accept", "text/html, */*"},
               {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}};
  r.Body = std::move(body);
  return r;
}

// Returns the kind of the EHttpError that Send raised. A call that succeeds adds a test failure,
// and Transport is returned only so the function has a value to give back.
THttpErrorKind KindOfFailure(const THttpRequest& request, const THttpOptions& options = {}) {
  try {
    CurlHttpClient().Send(request, options);
  } catch (const EHttpError& e) {
    return e.Kind();
  }
  ADD_FAILURE() << "no error raised";
  return THttpErrorKind::Transport;
}

TEST(CurlHttpClient, PostsExactlyTheGivenRequest) {
  LocalHttpServer fixture;
  httplib::Request seen;
  fixture.Server().Post("/svc", [&](const httplib::Request& req, httplib::Response& res) {
    seen = req;
    res.set_content("回复", "text/html; charset=utf-8");
  });
  fixture.Start();
  // Over curl's 1 KiB "Expect: 100-continue" threshold, with bytes a text body may not have.
  std::string body = "a=%E4%B8%AD&b=" + std::string(3000, 'x') + std::string("\0\xff", 2);
  setenv("http_proxy", "http://127.0.0.1:1", 1);  // ignored: never a proxy
  THttpReply reply = CurlHttpClient().Send(Post(fixture.Url("/svc"), body), {});
  // The variable is removed right after the call, so it cannot reach later tests in the same
  // process.
  unsetenv("http_proxy");

  EXPECT_EQ(reply.Status, 200);
  // Only the prefix is checked, because the status line comes from the server and may say HTTP/1.0
  // or HTTP/1.1.
  EXPECT_EQ(reply.StatusLine.rfind("HTTP/1.", 0), 0u);
  EXPECT_EQ(reply.Body, "回复");
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.version, "HTTP/1.0");
  EXPECT_EQ(seen.body, body);
  EXPECT_EQ(seen.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.get_header_value("Accept"), "text/html, */*");
  EXPECT_EQ(seen.get_header_value("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
  // A client may add these headers on its own; the 3000-byte body would invite Expect. Their
  // absence shows that only the given headers went out.
  for (const char* absent : {"Cookie", "Expect", "Accept-Encoding", "Proxy-Connection"}) {
    EXPECT_FALSE(seen.has_header(absent)) << absent;
  }
}

TEST(CurlHttpClient, EveryStatusOutside2xxRaisesWithItsStatusLine) {
  LocalHttpServer fixture;
  fixture.Server().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("gone", "text/plain");
  });
  fixture.Server().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("/missing");
  });
  fixture.Server().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
  });
  fixture.Start();
  struct Case {
    const char* path;
    int status;
    const char* line;
  };
  // In the redirect case the 302 is not followed: it raises with its own status line and not with
  // the 404 it points to. e.what() carries the whole status line, not just the number.
  for (const Case& c : {Case{"/missing", 404, "HTTP/1.1 404 Not Found"},
                        Case{"/moved", 302, "HTTP/1.1 302 Found"},
                        Case{"/broken", 500, "HTTP/1.1 500 Internal Server Error"}}) {
    THttpRequest get;
    get.Url = fixture.Url(c.path);
    try {
      CurlHttpClient().Send(get, {});
      ADD_FAILURE() << c.path;
    } catch (const EHttpError& e) {
      EXPECT_EQ(e.Kind(), THttpErrorKind::Status) << c.path;
      EXPECT_EQ(e.Status(), c.status);
      EXPECT_STREQ(e.what(), c.line);
    }
  }
}

TEST(CurlHttpClient, ReplyOverTheCapFails) {
  LocalHttpServer fixture;
  fixture.Server().Get("/sized", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(std::string(1001, 'x'), "text/plain");
  });
  fixture.Server().Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
    // The chunked reply writes 500 bytes per call until 5000 and declares no length, so only
    // counting the bytes as they arrive can trip the 1000-byte cap.
    res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      if (offset >= 5000) {
        sink.done();
      } else {
        sink.write(std::string(500, 'y').data(), 500);
      }
      return true;
    });
  });
  fixture.Start();
  THttpOptions options;
  options.MaxReplyBytes = 1000;
  for (const char* path : {"/sized", "/chunked"}) {
    THttpRequest get;
    get.Url = fixture.Url(path);
    EXPECT_EQ(KindOfFailure(get, options), THttpErrorKind::TooLarge) << path;
  }
  // The same 1001-byte reply now passes, so a reply exactly at MaxReplyBytes is allowed and one
  // byte more fails.
  options.MaxReplyBytes = 1001;
  THttpRequest get;
  get.Url = fixture.Url("/sized");
  EXPECT_EQ(CurlHttpClient().Send(get, options).Body.size(), 1001u);
}

TEST(CurlHttpClient, ConnectionFailuresHaveTheirKinds) {
  // A reply held until the client gave up; released after the call returned.
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
  LocalHttpServer fixture;
  fixture.Server().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock lock(m);
    // The handler blocks until released, so only the 300 ms transfer timeout can end the call.
    // Releasing it after the call lets the server thread finish its reply.
    cv.wait(lock, [&] { return released; });
    res.set_content("late", "text/plain");
  });
  fixture.Start();
  THttpOptions shortWait;
  shortWait.TransferTimeoutMs = 300;
  THttpRequest held;
  held.Url = fixture.Url("/held");
  EXPECT_EQ(KindOfFailure(held, shortWait), THttpErrorKind::Timeout);
  {
    std::lock_guard lock(m);
    released = true;
  }
  cv.notify_all();

  // A port nobody listens on: take a free one from a server that is gone.
  int freePort = 0;
  {
    LocalHttpServer gone;
    gone.Start();
    freePort = gone.Port();
  }
  THttpRequest refused;
  refused.Url = "http://127.0.0.1:" + std::to_string(freePort) + "/";
  EXPECT_EQ(KindOfFailure(refused), THttpErrorKind::Connect);

  // The raw reply promises 100 bytes but sends far fewer, which must fail as Transport rather than
  // return a short body.
  RawReplyServer dropped("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
  THttpRequest partial;
  partial.Url = dropped.Url();
  EXPECT_EQ(KindOfFailure(partial), THttpErrorKind::Transport);
}

TEST(CurlHttpClient, OtherSchemesAreRefusedWithoutReadingAnything) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "secret.txt", "secret");
  RawReplyServer ftp("220 ready\r\n");
  // The URLs are a file URL in each letter case, an ftp URL on a live listener, gopher, and one
  // with no scheme. Each must fail as Transport without the file's text showing in the message,
  // and the listener must never see a connection.
  for (const std::string& url :
       {"file://" + folder / "secret.txt", ftp.Url("ftp"), std::string("FILE:///etc/hostname"),
        std::string("gopher://127.0.0.1/"), std::string("127.0.0.1/")}) {
    THttpRequest get;
    get.Url = url;
    try {
      CurlHttpClient().Send(get, {});
      ADD_FAILURE() << url;
    } catch (const EHttpError& e) {
      EXPECT_EQ(e.Kind(), THttpErrorKind::Transport) << url;
      EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos);
    }
  }
  EXPECT_EQ(ftp.Accepted(), 0);
}

class CurlHttpClientTls : public ::testing::Test {
 protected:
  // Each test gets new certificates in its own temp folder and a TLS server that uses them, with
  // the root returning one fixed text.
  void SetUp() override {
    certs_ = testing::MakeTestCertificates(folder_.str());
    server_ = std::make_unique<LocalHttpServer>(certs_.certFile, certs_.keyFile);
    server_->Server().Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("tls ok", "text/plain");
    });
    server_->Start();
  }
  testing::TempFolder folder_;
  testing::TestCertificates certs_;
  std::unique_ptr<LocalHttpServer> server_;
};

TEST_F(CurlHttpClientTls, OnlyATrustedCertificateForTheRightHostIsAccepted) {
  THttpRequest get;
  get.Url = server_->Url("/");
  EXPECT_EQ(KindOfFailure(get), THttpErrorKind::Tls);  // issuer unknown to the system

  THttpOptions trusted;
  // Trusting the test CA through ExtraCaFile makes the same request succeed where the system trust
  // store alone failed.
  trusted.ExtraCaFile = certs_.caFile;
  EXPECT_EQ(CurlHttpClient().Send(get, trusted).Body, "tls ok");

  THttpRequest wrongName;
  wrongName.Url = server_->Url("/", "localhost");  // the certificate names 127.0.0.1 only
  // Even with the CA trusted, a host name the certificate does not list fails as Tls, so the name
  // is still checked.
  EXPECT_EQ(KindOfFailure(wrongName, trusted), THttpErrorKind::Tls);
}

}  // namespace
}  // namespace quillo
