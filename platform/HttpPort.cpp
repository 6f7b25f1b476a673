/*
 * Returns the installed HTTP client; throws logic_error when none is installed.
 */
#include "platform/HttpPort.h"

namespace quillo {

IHttpClient& HttpClient() {
  IHttpClient* client = InstalledPort<IHttpClient>();
  if (!client) throw std::logic_error("no HTTP client installed");
  return *client;
}

}  // namespace quillo
