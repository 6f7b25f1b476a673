#pragma once
// The request a second start hands to the running instance, in place of the
// window message: one 12-byte frame over a local socket (see AppRequest.md).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillo {

inline constexpr std::int32_t WM_APPREQUEST = 0x2401;
inline constexpr std::size_t kAppRequestFrameSize = 12;
// Names the lock and the socket of the running instance.
inline constexpr std::string_view kInstanceName = "Quillo_01 FOR ZUVIVUVUDO";

struct TAppRequest {
  std::int32_t wParam = 0;
  std::int32_t lParam = 0;
  bool operator==(const TAppRequest&) const = default;
};

// Little-endian int32 id, wParam, lParam.
std::array<unsigned char, kAppRequestFrameSize> EncodeAppRequest(TAppRequest request);
// The request when bytes are exactly one frame with the id WM_APPREQUEST.
std::optional<TAppRequest> DecodeAppRequest(std::string_view bytes);

// What a second start asks for: wParam 1 when its first argument is exactly
// "gettext" (case matters), else 0.
TAppRequest RequestForArgument(std::string_view firstArgument);

// The folder holding the instance's lock and socket: $XDG_RUNTIME_DIR when it
// is a folder only its owner (this user) can enter, else the program folder
// (a shared temporary folder could be taken by another user first, and a
// fresh folder of each start would let two instances run).
std::string InstanceFolder(const std::string& programFolder);
std::string InstanceLockPath(const std::string& folder);  // folder + name + ".lock"
// folder + name; when that is too long for a local socket, a short path in the
// user's private temporary folder named after the folder (so instances of two
// program folders keep apart); empty when even that does not fit.
std::string InstanceSocketPath(const std::string& folder);
// Whether folder + name fits a local socket's path.
bool SocketBesideLock(const std::string& folder);
// Where the running instance of a long folder wrote the path it listens on:
// folder + name + ".socket".
std::string InstanceSocketNotePath(const std::string& folder);
// The socket a later start connects to: InstanceSocketPath, or for a long
// folder the path in the note (only a note of this user counts).
std::string RunningInstanceSocket(const std::string& folder);

}  // namespace quillo
