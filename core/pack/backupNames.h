#pragma once
// Entry names of template packs: the marker names, where an entry may be
// restored, and the continuation file that a "NEXT:DISK" marker points to.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

inline constexpr std::string_view kFileListEntry = "FILE:LIST";
inline constexpr std::string_view kNextDiskPrefix = "NEXT:DISK";

// Whether the raw entry name is a continuation marker.
bool IsNextDiskMarker(std::string_view rawName);

// The three digits after "NEXT:DISK"; none unless exactly three digits follow,
// so a marker can only name a sibling file with a numeric extension.
std::optional<std::string> NextDiskDigits(std::string_view rawName);

// Where an entry with the stored (GBK) name goes. A non-empty folder ends in
// "/". With a folder the name's file part is used, or with fullPath the name
// from its fourth character on; without a folder the whole name, relative.
// Names are split at "\", "/" and ":"; none when a used part is empty, "."
// or ".." or holds a NUL, so no entry can land outside the folder.
std::optional<std::string> EntryDestination(std::string_view gbkName, std::string_view folder,
                                            bool fullPath);

// The path with its extension (after the last "." of the file part)
// replaced by ext, or ext appended when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);

}  // namespace quillo
