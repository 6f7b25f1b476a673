#pragma once
// One installed implementation per port type: the program installs its Qt
// implementation at start, a test installs a fake for a scope.
#include <utility>

namespace quillo {

template <class Port>
Port*& InstalledPort() {
  static Port* port = nullptr;
  return port;
}

// Installs port (or none) and returns the one it replaces.
template <class Port>
Port* InstallPort(Port* port) {
  return std::exchange(InstalledPort<Port>(), port);
}

// Installs a port for a scope and puts the previous one back.
template <class Port>
class ScopedPort {
 public:
  explicit ScopedPort(Port& port) : previous_(InstallPort<Port>(&port)) {}
  ~ScopedPort() { InstallPort<Port>(previous_); }
  ScopedPort(const ScopedPort&) = delete;
  ScopedPort& operator=(const ScopedPort&) = delete;

 private:
  Port* previous_;
};

}  // namespace quillo
