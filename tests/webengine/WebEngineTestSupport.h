#pragma once
// What the WebEngine test programs share: the browser's start-up settings,
// waiting on the event loop, and the program's HTTP client sent through the
// test marketplace's proxy.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

#include "app/ports/QtEventPump.h"
#include "platform/ports/CurlHttpClient.h"
#include "support/TestMarketplace.h"

namespace quillo {

// Before the QApplication: offscreen unless a platform is set, no sandbox
// (it refuses to start as root, and CI runs as root), every page through the
// marketplace's proxy, no GPU.
inline void SetUpWebEngineEnvironment(const testing::TestMarketplace& market) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          QByteArray("--proxy-server=") + QByteArray::fromStdString(market.ProxyUrl()) +
              " --proxy-bypass-list=<-loopback> --disable-gpu");
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

// Processes events until done() or ms pass.
inline bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    ProcessMessages();
  }
  return true;
}

// Every request through the marketplace's proxy; the marketplace is the
// test program's own, started before the first request.
class ProxiedClient : public IHttpClient {
 public:
  explicit ProxiedClient(testing::TestMarketplace*& market) : market_(market) {}
  THttpReply Send(const THttpRequest& request, const THttpOptions& options) override {
    THttpOptions proxied = options;
    proxied.Proxy = market_->ProxyUrl();
    return client_.Send(request, proxied);
  }

 private:
  testing::TestMarketplace*& market_;
  CurlHttpClient client_;
};

}  // namespace quillo
