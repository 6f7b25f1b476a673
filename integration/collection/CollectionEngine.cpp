/*
 * Connects the collection engine to the data module and runs page captures through it. GetHtml
 * refuses re-entry, takes the busy mark and cleans up the snapshot numbers and tables. Collect
 * clears the order form, takes the capture, chooses a rule set (retrying once with the W/E markers
 * swapped), runs the steps into the form, applies the extras and saves. The other members forward
 * to the free functions together with the module, the held rule cache and the trace.
 */
#include "integration/collection/CollectionEngine.h"

#include "core/datamodule/DataM.h"
#include "core/text/PageTidy.h"
#include "core/datamodule/TableCloser.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "integration/collection/CollectionToTable.h"
#include "integration/collection/DataEscapes.h"
#include "integration/collection/FormRuleTarget.h"
#include "integration/collection/PageCapture.h"
#include "integration/collection/ProductTitles.h"
#include "integration/collection/RuleTables.h"
#include "platform/ports/ClipboardPort.h"
#include "platform/text/IntegerText.h"
#include "platform/text/ScopeExit.h"

namespace quillo {

// The order of the message's two parts is fixed; only the block count varies.
std::string CollectedCountMessage(int blocks) {
  return "共采集数据:" + std::to_string(blocks) + "条,请点击数据按钮进行查看";
}

TCollectionEngine::TCollectionEngine(TDataModule1& dm) : dm_(dm) { dm_.SetCollectionEngine(this); }

TCollectionEngine::~TCollectionEngine() {
  // The engine deregisters only while it is still the installed one, so a newer engine's
  // registration survives.
  if (dm_.CollectionEngine() == this) dm_.SetCollectionEngine(nullptr);
}

std::string TCollectionEngine::GetMBH(const std::string& text) { return quillo::GetMBH(dm_, text); }

void TCollectionEngine::GetALLSPName() { quillo::GetALLSPName(dm_); }

void TCollectionEngine::GetHtmlToDB(TDataSet& table, const std::string& text) {
  // heldRules_ is null unless HoldRuleTables is in force; a null cache makes GetHtmlToDB read the
  // rule tables.
  quillo::GetHtmlToDB(dm_, table, text, heldRules_.get(), trace_);
}

// A second call replaces the earlier cache with an empty one.
void TCollectionEngine::HoldRuleTables() { heldRules_ = std::make_unique<TRuleTableCache>(); }

void TCollectionEngine::ReleaseRuleTables() { heldRules_.reset(); }

bool TCollectionEngine::GetHtml(bool quiet, const std::string& text, bool showMessages, const std::string& extras) {
  // The progress window and the duplicate prompt let requests in: a second
  // run would share the form, CurBH, the tables and the snapshot numbers.
  if (dm_.OrderBusy()) return false;
  TDataModule1::TOrderBusyMark busy(dm_);
  // While this window is open, a run only collects product titles and returns true; the order form
  // and tables are not touched.
  if (dm_.Windows().base_spjcForm) {
    GetALLSPName();
    return true;
  }
  // Nothing of this run may reach the next one, however it ends.
  dm_.SnapshotIds.clear();
  ScopeExit done([this] {
    dm_.SnapshotIds.clear();
    dm_.SPJCQ.Close();
    dm_.DD.Close();
    dm_.MD.Close();
  });
  return Collect(quiet, text, showMessages, extras);
}

bool TCollectionEngine::Collect(bool quiet, const std::string& text, bool showMessages, const std::string& extras) {
  ClearOrderForm(dm_);
  // Closed again at the end of Collect and by the ScopeExit in GetHtml.
  dm_.OpenTable(dm_.SPJCQ, dm_.DatabasePath(), "sptable", "", "ID", false);

  std::string capture = text;
  if (capture.empty()) {
    // The clipboard is cleared once read, so a later run without text does not collect the same
    // capture again.
    capture = Clipboard().AsText();
    Clipboard().Clear();
  }
  // An empty capture is no error: true, and nothing saved.
  if (capture.empty()) return true;

  TRuleRun run;
  // Escapes are decoded after tidying and before the rule set is chosen, so the choice sees the
  // decoded characters.
  run.Page = DecodeDataEscapes(ZLHTMLStr(capture, true));
  std::string choice = GetMBH(run.Page);
  if (choice.empty()) {
    // A capture whose markers name the other browser version may fit that family.
    std::optional<std::string> swapped = SwapCaptureMarkers(run.Page);
    if (!swapped) return true;
    run.Page = std::move(*swapped);
    choice = GetMBH(run.Page);
    if (choice.empty()) return true;
  }
  // choice is "id#name": "12#淘宝" gives rule set 12 and source 淘宝. Without a '#', hash+1 wraps to
  // 0, so the whole choice is used both as the source name and for StrToInt.
  const std::size_t hash = choice.find('#');
  run.SourceName = choice.substr(hash + 1);
  TMainFormState& form = dm_.MainForm();
  form.DASOURCEEdit.SetText(run.SourceName);

  const std::vector<TRuleStep> steps = ReadRuleSteps(dm_, StrToInt(choice.substr(0, hash)));
  TFormRuleTarget target(dm_);
  RunRuleSteps(steps, run, target, TRuleDialect::OrderForm, trace_);

  // The footers are recalculated first because ApplyCollectExtras reads the JE footer as last
  // taken.
  if (!extras.empty()) {
    form.DBGridEh1.RecalcFooters();
    ApplyCollectExtras(dm_, extras);
  }
  // In a batch run CZFHInfo gets "SHOW" instead of "APPE", and the receiver-name check is skipped.
  if (run.Batch) {
    dm_.CZFHInfo("SHOW");
  } else if (Trim(form.NameEdit.Text()).empty()) {
    // A missing receiver name saves nothing and returns false; the message appears only when
    // showMessages is set.
    if (showMessages) ShowMsg(kNoReceiverNameMessage);
    return false;
  } else {
    dm_.CZFHInfo("APPE", quiet);
  }
  dm_.SPJCQ.Close();
  if (run.Batch) ShowMsg(CollectedCountMessage(run.BlockCount));
  return true;
}

}  // namespace quillo
