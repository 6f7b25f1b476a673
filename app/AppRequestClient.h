#pragma once
// The second start's side of the single instance: plain sockets, no Qt, no
// display, no file of the program folder touched.
#include <chrono>
#include <string>

#include "app/AppRequest.h"

namespace quillo {

// Connects to the running instance's socket, writes one frame and closes.
// A socket not there yet (the instance is still starting) is tried again
// until `bound` has passed; false then, and the request is lost.
bool SendAppRequest(const std::string& socketPath, TAppRequest request,
                    std::chrono::milliseconds bound);

}  // namespace quillo
