#pragma once
// Prepared-report files (".rmp"): the magic "QRMP", a format version, the
// body's size, then the body deflated at zlib level 1 (the fastest): CBOR
// holding the pages and each picture once (report/FORMAT.md). Reading checks
// the frame, the inflated size, the nesting, every count, size and value,
// and raises EReportError; writing replaces the file atomically.
#include <string>
#include <string_view>

#include "report/PreparedReport.h"

namespace quillo {

inline constexpr int kPreparedFileVersion = 1;
inline constexpr uint64_t kMaxPreparedBody = 256u << 20;

std::string WritePreparedReport(const TPreparedReport& report);
TPreparedReport ReadPreparedReport(std::string_view bytes);

void SavePreparedReportFile(const std::string& fileName, const TPreparedReport& report);
TPreparedReport LoadPreparedReportFile(const std::string& fileName);

}  // namespace quillo
