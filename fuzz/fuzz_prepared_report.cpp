// Feeds arbitrary bytes to the prepared-report reader. An even first byte
// gives the rest as a whole file; an odd one wraps the rest as the body of a
// well-framed file, so the body checks are reached past the compression. A
// file that reads must write back and read again to the same pages.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "report/PreparedFile.h"
#include "report/ReportError.h"

namespace {

std::string Framed(const uint8_t* body, size_t size) {
  uLongf packed = compressBound(uLong(size));
  std::string out = "QRMP";
  out += char(1);
  out += char(0);
  for (int i = 0; i < 8; ++i) out += char((uint64_t(size) >> (8 * i)) & 0xFF);
  out.resize(14 + packed);
  compress2(reinterpret_cast<Bytef*>(out.data() + 14), &packed, body, uLong(size), 1);
  out.resize(14 + packed);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  if (size == 0) return 0;
  const std::string bytes = (data[0] & 1) ? Framed(data + 1, size - 1)
                                          : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  TPreparedReport report;
  try {
    report = ReadPreparedReport(bytes);
  } catch (const EReportError&) {
    return 0;
  }
  if (!(ReadPreparedReport(WritePreparedReport(report)).Pages() == report.Pages())) std::abort();
  return 0;
}
