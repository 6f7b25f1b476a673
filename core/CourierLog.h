#pragma once
// The failure log of the courier-service clients: one file per client in
// the program's "Log" folder, a GBK line per failure, never read back.
#include <string_view>

namespace quillo {

// Appends "[yyyy-mm-dd hh:mm:ss.zzz] " + text + CR LF (GBK, the time from
// Now()) to logPath + fileName, creating the file readable by its owner
// only. logPath ends with a separator. Raises EInOutError
// (platform/InOutError.h) when the line cannot be written.
void WirteLogRec(std::string_view logPath, std::string_view fileName, std::string_view text);

}  // namespace quillo
