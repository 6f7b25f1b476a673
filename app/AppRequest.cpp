/*
 * Builds and reads the 12-byte frame a second start sends to the running instance, and works out
 * the paths of that instance's lock, socket and socket note. EncodeAppRequest and DecodeAppRequest
 * are inverses built on the little-endian helpers below. InstanceFolder chooses the folder that
 * every path function appends the instance name to. RunningInstanceSocket uses the socket path
 * when it fits, and otherwise the path written in the note file.
 */
#include "app/AppRequest.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>

#include "core/text/qmvfun.h"
#include "platform/files/AtomicFileWrite.h"

namespace quillo {
namespace {

// Writes the lowest byte first, so 0x2401 becomes 01 24 00 00. Going through uint32 keeps the bits
// of negative values: -1 becomes FF FF FF FF.
void PutInt32(unsigned char* at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::int32_t GetInt32(const char* at) {
  std::uint32_t bits = 0;
  // Each char is made unsigned before it is widened, so a byte such as 0xFF does not sign-extend
  // over the higher bytes.
  for (int i = 0; i < 4; ++i) bits |= std::uint32_t(static_cast<unsigned char>(at[i])) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

bool IsPrivateFolder(const char* path) {
  struct stat st {};
  // lstat keeps a symlink from counting as the folder. The folder must belong to the real user and
  // have no group or other permission bits.
  return ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

}  // namespace

std::array<unsigned char, kAppRequestFrameSize> EncodeAppRequest(TAppRequest request) {
  std::array<unsigned char, kAppRequestFrameSize> frame{};
  PutInt32(frame.data(), WM_APPREQUEST);
  PutInt32(frame.data() + 4, request.wParam);
  PutInt32(frame.data() + 8, request.lParam);
  return frame;
}

std::optional<TAppRequest> DecodeAppRequest(std::string_view bytes) {
  // A frame of 11 or 13 bytes, or one with any other id, gives nullopt.
  if (bytes.size() != kAppRequestFrameSize || GetInt32(bytes.data()) != WM_APPREQUEST) {
    return std::nullopt;
  }
  return TAppRequest{GetInt32(bytes.data() + 4), GetInt32(bytes.data() + 8)};
}

TAppRequest RequestForArgument(std::string_view firstArgument) {
  return TAppRequest{firstArgument == "gettext" ? 1 : 0, 0};
}

std::string InstanceFolder(const std::string& programFolder) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // The runtime folder is used only when the path is absolute and the folder is private. Anything
  // else falls back to programFolder.
  std::string folder = (runtime && runtime[0] == '/' && IsPrivateFolder(runtime)) ? runtime : programFolder;
  // The trailing slash lets names be appended directly. An empty folder stays empty, so the paths
  // become bare names.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string InstanceLockPath(const std::string& folder) {
  return folder + std::string(kInstanceName) + ".lock";
}

std::string InstanceSocketPath(const std::string& folder) {
  std::string path = folder + std::string(kInstanceName);
  // sun_path also needs room for the terminating NUL, so the length must be strictly smaller. A
  // path that is too long gives an empty string.
  return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

std::string InstanceSocketNotePath(const std::string& folder) {
  return folder + std::string(kInstanceName) + ".socket";
}

std::string RunningInstanceSocket(const std::string& folder) {
  if (std::string path = InstanceSocketPath(folder); !path.empty()) return path;
  const std::string note = InstanceSocketNotePath(folder);
  struct stat st {};
  // The note counts only as a regular file owned by this user. lstat rejects a symlink placed
  // there.
  if (::lstat(note.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) return {};
  std::string path;
  if (!ReadWholeFile(note, path)) return {};
  // A path read from the note must meet the same length limit as a socket path.
  return path.size() < sizeof(sockaddr_un::sun_path) ? path : std::string();
}

}  // namespace quillo
