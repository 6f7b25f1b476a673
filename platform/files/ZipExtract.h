#pragma once
// Unpacks a zip archive into a folder, safely: every entry is checked before
// anything is written (no absolute path, drive letter, ".." with "\" read as
// "/", or link; at most 4 096 entries and 256 MiB unpacked), the entries
// are unpacked and their checksums verified in a staging folder beside the
// target, and only a wholly good archive is moved in. Folders are made,
// files replaced; no link inside the target is ever followed. Names are GBK
// unless the entry is flagged UTF-8.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace quillo {

class EZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TZipLimits {
  std::uint64_t MaxEntries = 4096;
  std::uint64_t MaxBytes = std::uint64_t{256} << 20;
};

// Called after every block with the unpacked bytes so far and the total;
// false stops the work (EZipError, nothing moved in).
using TZipProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Unpacks archive into targetFolder (made when missing). Raises EZipError
// for an archive it refuses or cannot read, or when stopped; the target is
// then as it was.
void ExtractZip(const std::string& archive, const std::string& targetFolder, const TZipProgress& progress = {},
                const TZipLimits& limits = {});

}  // namespace quillo
