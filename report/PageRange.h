#pragma once
// The page range typed in the print dialog: page numbers and ranges from 1,
// separated by commas ("1,3-5"); "n-" runs to the last page. Unlike the lax
// reading of a job's range (PagesInRange), text that names no page of the
// document is refused with a message for the user.
#include <string>
#include <vector>

namespace quillo {

struct TPageRange {
  bool ok = false;
  std::vector<int> pages;  // from 0, ascending, each once
  std::string range;       // the same pages as a job's range text ("1,3-5")
  std::string error;       // what to tell the user when not ok
};

TPageRange ParsePageRange(const std::string& text, int pageCount);

}  // namespace quillo
