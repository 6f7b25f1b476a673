#include "app/SingleInstance.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include "core/text/qmvfun.h"
#include "platform/files/AtomicFileWrite.h"

namespace quillo {
namespace {

// A peer that has not sent its frame and closed by then is dropped.
constexpr int kFrameMilliseconds = 2000;

bool PeerIsThisUser(qintptr descriptor) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

}  // namespace

TSingleInstance::TSingleInstance(const std::string& folder)
    : folder_(folder),
      socketPath_(InstanceSocketPath(folder)),
      lock_(QString::fromStdString(InstanceLockPath(folder))) {
  // Only a dead owner makes the lock stale, never its age.
  lock_.setStaleLockTime(0);
}

TSingleInstance::~TSingleInstance() { StopListening(); }

void TSingleInstance::StopListening() {
  if (server_) server_->close();  // also removes the socket file
  server_.reset();
}

TSingleInstance::TClaim TSingleInstance::Claim() {
  if (lock_.tryLock(0)) {
    QFile::setPermissions(lock_.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    return TClaim::First;
  }
  return lock_.error() == QLockFile::LockFailedError ? TClaim::Second : TClaim::NoLock;
}

std::string TSingleInstance::SocketPath() const {
  return socketPath_.empty() ? RunningInstanceSocket(folder_) : socketPath_;
}

bool TSingleInstance::Listen(std::function<void(TAppRequest)> onRequest) {
  onRequest_ = std::move(onRequest);
  if (socketPath_.empty()) {
    // The folder's path is too long for a local socket: listen in the user's
    // private temporary folder and leave its path beside the lock.
    const std::string temp = GetTempDir();
    if (temp.empty()) return false;
    socketPath_ = temp + "/" + std::string(kInstanceName);
    if (socketPath_.size() >= sizeof(sockaddr_un::sun_path)) socketPath_ = temp + "/quillo.sock";
    if (!WriteFileAtomically(InstanceSocketNotePath(folder_), socketPath_, 0600)) return false;
  }
  const QString name = QString::fromStdString(socketPath_);
  // We hold the lock, so a socket there belongs to an instance that is gone.
  QLocalServer::removeServer(name);
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) Accept(socket);
  });
  return server_->listen(name);
}

void TSingleInstance::Accept(QLocalSocket* socket) {
  if (!PeerIsThisUser(socket->socketDescriptor())) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  struct Frame {
    QByteArray bytes;
    bool dropped = false;
    bool done = false;
  };
  auto frame = std::make_shared<Frame>();
  auto readSome = [socket, frame] {
    while (!frame->dropped && socket->bytesAvailable() > 0) {
      frame->bytes += socket->read(qint64(kAppRequestFrameSize) + 1 - frame->bytes.size());
      if (frame->bytes.size() > qsizetype(kAppRequestFrameSize)) {
        frame->dropped = true;  // longer than one frame
        socket->abort();
      }
    }
  };
  QObject::connect(socket, &QLocalSocket::readyRead, socket, readSome);
  // The peer closes after its frame: only then is the frame known to be whole.
  QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket, frame, readSome] {
    if (frame->done) return;
    readSome();
    frame->done = true;
    socket->deleteLater();
    if (frame->dropped) return;
    const auto request = DecodeAppRequest(std::string_view(frame->bytes.constData(), frame->bytes.size()));
    if (!request) return;
    // Handled from a fresh event, not inside the socket's signal.
    QTimer::singleShot(0, server_.get(), [this, r = *request] { onRequest_(r); });
  });
  QTimer::singleShot(kFrameMilliseconds, socket, [socket, frame] {
    frame->dropped = true;
    socket->abort();
    if (!frame->done) {
      frame->done = true;
      socket->deleteLater();
    }
  });
  readSome();
}

}  // namespace quillo
