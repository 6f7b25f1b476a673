/*
 * Implements TReport around a shared parsed template, a dictionary and the prepared pages.
 * overlayPrint_ is kept apart from the template's own flag: it is taken from the template on load
 * and in SetTemplate, and it is written into a copy on save and for the designer. A failed load
 * resets the report to the shared empty template before the error goes on. DesignReport prepares
 * first so the designer has pages, and takes its restrictions and save event from
 * TReportDesigner::Current.
 */
#include "report/Report.h"

#include "report/PreparedFile.h"
#include "report/ReportError.h"
#include "report/ReportLayout.h"
#include "report/TemplateFormat.h"

namespace quillo {
namespace {

// One slot, so the most recently constructed designer is current; the destructor of an earlier
// designer leaves a later one in place.
TReportDesigner*& CurrentDesigner() {
  static TReportDesigner* designer = nullptr;
  return designer;
}

// Built once and shared by every empty report, so Clear and failed loads parse nothing.
const TSharedTemplate& EmptyTemplate() {
  static const TSharedTemplate empty = ShareTemplate(TReportTemplate());
  return empty;
}

}  // namespace

TReportDesigner::TReportDesigner() { CurrentDesigner() = this; }
TReportDesigner::~TReportDesigner() {
  if (CurrentDesigner() == this) CurrentDesigner() = nullptr;
}
TReportDesigner* TReportDesigner::Current() { return CurrentDesigner(); }

TReport::TReport() : tmpl_(EmptyTemplate()) {}

void TReport::Clear() {
  tmpl_ = EmptyTemplate();
  dictionary_.Clear();
  prepared_.Clear();
  unresolved_.clear();
  overlayPrint_ = false;
}

void TReport::LoadFromBlob(std::string_view bytes) {
  try {
    tmpl_ = LoadSharedTemplate(bytes);
  } catch (const EReportError& e) {
    tmpl_ = EmptyTemplate();
    overlayPrint_ = false;
    // The seller meets this one: in Chinese, naming the template.
    EReportError forSeller(TemplateErrorText(ReportName(), e));
    // The rethrown error keeps the original error's Chinese wording and advice.
    forSeller.InChinese(e.Chinese(), e.Advice());
    throw forSeller;
  } catch (...) {
    tmpl_ = EmptyTemplate();
    overlayPrint_ = false;
    throw;
  }
  overlayPrint_ = tmpl_->Model().overlayPrint;
}

std::string TReport::SaveToBlob() const {
  // The shared model is written as it is when the flags agree; a copy is made only when
  // overlayPrint_ differs.
  if (tmpl_->Model().overlayPrint == overlayPrint_) return WriteTemplate(tmpl_->Model());
  TReportTemplate copy = tmpl_->Model();
  copy.overlayPrint = overlayPrint_;
  return WriteTemplate(copy);
}

void TReport::SetTemplate(TReportTemplate tmpl) {
  overlayPrint_ = tmpl.overlayPrint;
  tmpl_ = ShareTemplate(std::move(tmpl));
}

bool TReport::PrepareReport() {
  prepared_.Clear();
  unresolved_.clear();
  TLayoutRequest request{*tmpl_, dictionary_, overlayPrint_, TextMeasurer()};
  LayoutReport(request, prepared_, unresolved_);
  return !prepared_.Empty();
}

bool TReport::DesignReport() {
  PrepareReport();
  TReportDesigner* designer = TReportDesigner::Current();
  TReportTemplate copy = tmpl_->Model();
  copy.overlayPrint = overlayPrint_;
  TReportDesignSession session{ReportName(), std::move(copy), dictionary_, prepared_,
                               designer ? designer->Restrictions : 0u, {}};
  bool saved = false;
  session.save = [&](bool saveAs) {
    // With rmdrDontSaveReport set, a save changes nothing and reports that nothing was saved.
    if (designer && (designer->Restrictions & rmdrDontSaveReport)) return false;
    SetTemplate(session.tmpl);
    bool ok = true;
    std::string name = session.reportName;
    if (designer && designer->OnSaveReport) designer->OnSaveReport(*this, name, saveAs, ok);
    // ok starts true, so a handler that leaves it alone counts as saved; saved stays true once any
    // save has succeeded.
    saved = saved || ok;
    return ok;
  };
  DesignerPort().Design(session);
  return saved;
}

void TReport::SavePreparedReport(const std::string& fileName) const { SavePreparedReportFile(fileName, prepared_); }

void TReport::LoadPreparedReport(const std::string& fileName) { prepared_ = LoadPreparedReportFile(fileName); }

void TReport::AppendPreparedReport(const std::string& fileName) {
  prepared_.Append(LoadPreparedReportFile(fileName));
}

}  // namespace quillo
