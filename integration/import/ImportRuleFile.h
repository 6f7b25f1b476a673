#pragma once
// The column rules of the workbook import, kept in "INPUPGZ.ini" in the
// program folder: [GZ] holds one key per rule name whose value is the rule's
// rows, each written as the column name (a line feed in it as "％％"), "@",
// the target caption, "#"; [GZSET] HBADD keeps the merge check box.
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

inline constexpr const char* kImportRuleFile = "INPUPGZ.ini";
inline constexpr const char* kImportRuleSection = "GZ";

struct TImportRuleRow {
  std::string Column;  // the workbook's column name
  std::string Target;  // the caption of the program's field
  bool operator==(const TImportRuleRow&) const = default;
};

// The rows in the rule file's form.
std::string EncodeRuleRows(const std::vector<TImportRuleRow>& rows);
// The rows of a rule file value: one per piece ended by "#", the column
// before the first "@", the target after it.
std::vector<TImportRuleRow> DecodeRuleRows(std::string_view value);

}  // namespace quillo
