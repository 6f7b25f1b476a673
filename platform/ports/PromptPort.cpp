/*
 * Keeps the prompt port in its own pointer rather than InstalledPort, so InstallPort<PromptPort>
 * does not change what Prompts returns.
 */
#include "platform/ports/PromptPort.h"

#include <stdexcept>
#include <utility>

namespace quillo {
namespace {
PromptPort* g_port = nullptr;
}

PromptPort& Prompts() {
  if (!g_port) throw std::logic_error("no prompt port installed");
  return *g_port;
}

PromptPort* SetPromptPort(PromptPort* port) { return std::exchange(g_port, port); }

ScopedPromptPort::ScopedPromptPort(PromptPort& port) : previous_(g_port) { g_port = &port; }

ScopedPromptPort::~ScopedPromptPort() { g_port = previous_; }

}  // namespace quillo
