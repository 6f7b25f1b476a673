/*
 * Converts between std::tm local times and the packed DOS form, and reads or sets a file's
 * last-write time in that form. FileAgeDos goes from stat through localtime_r to PackDosDateTime.
 * SetFileDateDos goes the other way, through UnpackDosDateTime and mktime to utimensat. Any step
 * that fails gives -1 or false.
 */
#include "core/pack/backupDosTime.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace quillo {

int32_t PackDosDateTime(const std::tm& local) {
  int year = local.tm_year + 1900;
  // The year field has seven bits above bit 25, so 1980 + 127 = 2107 is the last year it can hold.
  if (year < 1980 || year > 2107) return -1;
  uint32_t date = (uint32_t(year - 1980) << 9) | (uint32_t(local.tm_mon + 1) << 5) | uint32_t(local.tm_mday);
  // Seconds are stored halved, so 13:45:31 packs as 13 << 11 | 45 << 5 | 15 and unpacks as
  // 13:45:30.
  uint32_t time = (uint32_t(local.tm_hour) << 11) | (uint32_t(local.tm_min) << 5) | uint32_t(local.tm_sec / 2);
  return static_cast<int32_t>((date << 16) | time);
}

std::optional<std::tm> UnpackDosDateTime(int32_t packed) {
  uint32_t v = static_cast<uint32_t>(packed);
  int day = v >> 16 & 0x1F, month = v >> 21 & 0x0F, year = int(v >> 25) + 1980;
  int second = (v & 0x1F) * 2, minute = v >> 5 & 0x3F, hour = v >> 11 & 0x1F;
  // February is allowed 29 days here; the leap-year check below then rejects the 29th in common
  // years.
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return std::nullopt;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return std::nullopt;
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // With -1, mktime decides itself whether daylight saving applies in the local zone.
  tm.tm_isdst = -1;
  return tm;
}

int32_t FileAgeDos(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  std::tm local{};
  if (!::localtime_r(&st.st_mtime, &local)) return -1;
  return PackDosDateTime(local);
}

bool SetFileDateDos(const std::string& path, int32_t packed) {
  std::optional<std::tm> local = UnpackDosDateTime(packed);
  if (!local) return false;
  std::time_t when = std::mktime(&*local);
  if (when == static_cast<std::time_t>(-1)) return false;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;  // only the last-write time, as packs carry no other
  times[1].tv_sec = when;
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

}  // namespace quillo
