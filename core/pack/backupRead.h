#pragma once
// Reading the fixed-size parts of a pack. Every short read is a damaged or
// truncated archive and raises "Cannot read archive".
#include <cstdint>
#include <istream>
#include <string>

#include "core/pack/backup.h"
#include "platform/files/ByteCoding.h"

namespace quillo::backup_detail {

// Longest title, entry name and file list a pack may carry; real packs stay
// far below, and the limits keep a damaged length from allocating gigabytes.
inline constexpr int32_t kMaxTitleLength = 65536;
inline constexpr int32_t kMaxNameLength = 4096;
inline constexpr std::size_t kMaxFileListBytes = 4u << 20;

[[noreturn]] inline void ArchiveUnreadable() {
  throw EBackupError(BackupErrorText(beCannotReadArchive));
}

inline void ReadExact(std::istream& source, char* buffer, std::size_t size) {
  if (size == 0) return;
  source.read(buffer, static_cast<std::streamsize>(size));
  if (static_cast<std::size_t>(source.gcount()) != size) ArchiveUnreadable();
}

inline void SkipExact(std::istream& source, std::size_t size) {
  if (size == 0) return;
  source.ignore(static_cast<std::streamsize>(size));
  if (static_cast<std::size_t>(source.gcount()) != size) ArchiveUnreadable();
}

inline int32_t ReadInt32(std::istream& source) {
  char b[4];
  ReadExact(source, b, 4);
  return static_cast<int32_t>(GetLE32(b));
}

// A length-prefixed text whose length was already read; limit bounds it.
inline std::string ReadBytes(std::istream& source, int32_t length, int32_t limit) {
  if (length < 0 || length > limit) ArchiveUnreadable();
  std::string bytes(static_cast<std::size_t>(length), '\0');
  ReadExact(source, bytes.data(), bytes.size());
  return bytes;
}

}  // namespace quillo::backup_detail
