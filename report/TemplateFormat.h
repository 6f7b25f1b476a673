#pragma once
// The template format: UTF-8 JSON with "format":"quillo-report" and
// "version":1, the bytes stored in the report table and in ".rmf" pack
// entries (described in report/FORMAT.md). The writer is deterministic: a
// template read and written again gives the same bytes. The reader is
// strict and raises EReportError naming the object and key at fault.
#include <string>
#include <string_view>

#include "report/ReportTemplate.h"

namespace quillo {

inline constexpr int kTemplateVersion = 1;

std::string WriteTemplate(const TReportTemplate& tmpl);
TReportTemplate ReadTemplate(std::string_view bytes);

}  // namespace quillo
