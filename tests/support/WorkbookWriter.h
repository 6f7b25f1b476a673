#pragma once
// Workbooks written by independent writers (Debian's python3-openpyxl for
// .xlsx, python3-xlwt for .xls) through tests/support/make_workbook.py.
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "support/TempFolder.h"

namespace quillo::testing {

// layout: the JSON the script reads (see the script). Returns the file written.
inline std::string WriteWorkbook(const TempFolder& folder, const std::string& name, const std::string& layout) {
  const std::string layoutFile = folder / (name + ".json");
  const std::string out = folder / name;
  WriteFile(layoutFile, layout);
  const std::string script = std::string(QUILLO_TEST_SUPPORT) + "/make_workbook.py";
  // The distribution's interpreter: the writers are its packages.
  const std::string command = "/usr/bin/python3 '" + script + "' '" + layoutFile + "' '" + out + "'";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("the workbook writer failed: " + command);
  return out;
}

}  // namespace quillo::testing
