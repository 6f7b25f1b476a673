#pragma once
// Preparing a template into pages. The page header opens every page, the
// report title follows it on the first, column headers open the data and
// repeat on every page the data runs onto; data bands print once per row of
// their dataset; a band that does not fit above the page footers moves to a
// new page; the master footer and the report summary close the data; the
// page footers sit at the bottom of every page; page objects are placed on
// every page. SUM and COUNT add up the rows of the page (in page headers,
// page footers and page objects) or of the report (elsewhere). TOTALPAGES is
// known by laying the report out twice when a text asks for it.
#include <set>
#include <string>

#include "report/CompiledTemplate.h"
#include "report/PreparedReport.h"
#include "report/ReportDictionary.h"
#include "report/TextMeasurer.h"

namespace quillo {

struct TLayoutRequest {
  const TParsedTemplate& tmpl;
  const TReportDictionary& dictionary;
  bool overlayPrint = false;
  TTextMeasurer& measurer;
};

// Appends the pages to out (pictures shared) and notes names nothing
// resolved. Raises EReportError for expression syntax errors and for a
// report of more than kMaxPreparedPages pages; a dataset error goes up after
// the dataset is put back on its record.
void LayoutReport(const TLayoutRequest& request, TPreparedReport& out, std::set<std::string>& unresolved);

}  // namespace quillo
