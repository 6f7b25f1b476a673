#pragma once
// TReport: one template with its variables. Load the template's bytes, set
// the variables, name it (which loads its print settings), prepare, then
// preview or print; or save the prepared pages to a ".rmp" file and join
// such files into one document.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "report/CompiledTemplate.h"
#include "report/ReportBase.h"
#include "report/ReportDictionary.h"

namespace quillo {

class TReportDesigner;

class TReport : public TReportBase {
 public:
  TReport();

  // Empties template, variables and prepared pages; the name and printer stay.
  void Clear();
  // Raises EReportError for bytes that are no template of this program (its
  // text for the seller, naming the report's name: set that first); the
  // report is then cleared.
  void LoadFromBlob(std::string_view bytes);
  std::string SaveToBlob() const;
  const TReportTemplate& Template() const { return tmpl_->Model(); }
  // Puts a template built in code in place (the designer, tools).
  void SetTemplate(TReportTemplate tmpl);
  // The shared parsed template (reports of the same bytes hold the same one).
  const TSharedTemplate& SharedTemplate() const { return tmpl_; }

  TReportDictionary& Dictionary() { return dictionary_; }
  const TReportDictionary& Dictionary() const { return dictionary_; }

  // Lays the template out into fresh prepared pages. Expression syntax errors
  // raise EReportError naming the object and position.
  bool PrepareReport() override;
  // Names that nothing resolved in the last preparation; they printed empty.
  std::vector<std::string> UnresolvedNames() const { return {unresolved_.begin(), unresolved_.end()}; }

  // Prepares and opens the designer; its save runs the designer component's
  // OnSaveReport. False when the designer saved nothing.
  bool DesignReport();

  void SavePreparedReport(const std::string& fileName) const;
  void LoadPreparedReport(const std::string& fileName);
  // Joins the file's pages after the prepared pages (pictures kept once).
  void AppendPreparedReport(const std::string& fileName);

 private:
  TSharedTemplate tmpl_;
  TReportDictionary dictionary_;
  std::set<std::string> unresolved_;
};

// The designer component: its restrictions and its save event. The program's
// one designer registers itself while it exists; reports design through it.
class TReportDesigner {
 public:
  TReportDesigner();
  ~TReportDesigner();
  TReportDesigner(const TReportDesigner&) = delete;
  TReportDesigner& operator=(const TReportDesigner&) = delete;

  unsigned Restrictions = 0;  // TDesignerRestriction flags
  // (report, report name, save as, saved): called with saved already true.
  std::function<void(TReport&, std::string&, bool, bool&)> OnSaveReport;

  static TReportDesigner* Current();
};

}  // namespace quillo
