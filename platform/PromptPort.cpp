/*
 * Keeps the process-wide prompt port. Prompts() throws until one is set, and ScopedPromptPort
 * restores the previous port when it ends, so scopes nest.
 */
#include "platform/PromptPort.h"

#include <stdexcept>

namespace quillo {
namespace {
PromptPort* g_port = nullptr;
}

PromptPort& Prompts() {
  if (!g_port) throw std::logic_error("no prompt port installed");
  return *g_port;
}

void SetPromptPort(PromptPort* port) { g_port = port; }

ScopedPromptPort::ScopedPromptPort(PromptPort& port) : previous_(g_port) { g_port = &port; }

ScopedPromptPort::~ScopedPromptPort() { g_port = previous_; }

}  // namespace quillo
