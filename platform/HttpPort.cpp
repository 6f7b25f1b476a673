#include "platform/HttpPort.h"

namespace quillo {
namespace {
IHttpClient* g_client = nullptr;
}

IHttpClient& HttpClient() {
  if (!g_client) throw std::logic_error("no HTTP client installed");
  return *g_client;
}

void SetHttpClient(IHttpClient* client) { g_client = client; }

ScopedHttpClient::ScopedHttpClient(IHttpClient& client) : previous_(g_client) {
  g_client = &client;
}

ScopedHttpClient::~ScopedHttpClient() { g_client = previous_; }

}  // namespace quillo
