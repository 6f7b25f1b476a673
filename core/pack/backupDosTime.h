#pragma once
// File date-times in the packed DOS form that packs store: the date in the
// high 16 bits (year - 1980, month, day), the time in the low 16 bits
// (hour, minute, seconds / 2), in local time.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace quillo {

// The packed form of a local time; -1 outside the years 1980 to 2107.
int32_t PackDosDateTime(const std::tm& local);

// The local time of a packed value; none for an impossible date or time.
std::optional<std::tm> UnpackDosDateTime(int32_t packed);

// Last-write time of a file in the packed form; -1 when it cannot be read.
int32_t FileAgeDos(const std::string& path);

// Sets a file's last-write time; false when the value is no valid date-time
// or the file system refuses it.
bool SetFileDateDos(const std::string& path, int32_t packed);

}  // namespace quillo
