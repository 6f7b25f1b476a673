// Feeds arbitrary bytes to the template reader. A template that reads must
// write back and read again to the same model, and its texts must compile or
// raise the report error. Any other outcome is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "report/CompiledTemplate.h"
#include "report/ReportError.h"
#include "report/TemplateFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillo;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  TReportTemplate tmpl;
  try {
    tmpl = ReadTemplate(bytes);
  } catch (const EReportError&) {
    return 0;
  }
  const std::string written = WriteTemplate(tmpl);
  if (!(ReadTemplate(written) == tmpl)) std::abort();
  try {
    ShareTemplate(std::move(tmpl))->Compiled();
  } catch (const EReportError&) {
  }
  return 0;
}
