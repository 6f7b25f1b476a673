#pragma once
// One running instance per user: the instance that holds the lock file
// listens on a local socket beside it for the requests of later starts. Lock
// and socket live in the user's private runtime folder, are owner-only, and
// only frames from this user's processes are taken.
#include <QLockFile>
#include <functional>
#include <memory>
#include <string>

#include "app/AppRequest.h"

class QLocalServer;
class QLocalSocket;

namespace quillo {

class TSingleInstance {
 public:
  enum class TClaim {
    First,   // the lock is ours: run the program
    Second,  // a live instance holds it: hand it the request
    NoLock,  // no usable lock (folder missing or unwritable)
  };

  // folder: InstanceFolder(), with its trailing "/".
  explicit TSingleInstance(const std::string& folder);
  ~TSingleInstance();
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  // Needs no application object. A lock left by an instance that is gone
  // (crashed, killed) is taken over.
  TClaim Claim();

  // First start only, with the application object made: listens, after
  // removing the socket an instance that is gone may have left. Every frame
  // that is exactly one request goes to onRequest from the event loop; short,
  // long or foreign frames, and connections that stay silent, are dropped.
  bool Listen(std::function<void(TAppRequest)> onRequest);
  // Stops listening (before the application object goes) and removes the socket.
  void StopListening();

  // Where this instance listens (after Listen), or where a later start finds
  // the running one.
  std::string SocketPath() const;

 private:
  void Accept(QLocalSocket* socket);

  std::string folder_;
  std::string socketPath_;
  QLockFile lock_;
  std::unique_ptr<QLocalServer> server_;
  std::function<void(TAppRequest)> onRequest_;
};

}  // namespace quillo
