/*
 * Fills the main order form from collection runs. It clears the form for each order, writes the
 * download window's extras, forwards every hand-over to the data module's form filling, and saves
 * each block of a multi-order page through CZFHInfo without the duplicate prompt.
 */
#include "integration/collection/FormRuleTarget.h"

#include "core/datamodule/DataM.h"
#include "core/text/TextHelpers.h"
#include "core/text/qmvfun.h"
#include "platform/text/NumberText.h"

namespace quillo {
namespace {

// The text without its first n characters (UTF-8).
std::string WithoutFirstCharacters(std::string_view text, int n) {
  // Each step skips one lead byte and its continuation bytes (10xxxxxx), so multi-byte characters
  // count as one. Cutting 7 from "DWEdit:张三" leaves "张三".
  std::size_t at = 0;
  for (int i = 0; i < n && at < text.size(); ++i) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return std::string(text.substr(at));
}

}  // namespace

void ClearOrderForm(TDataModule1& dm) {
  dm.InitMainForm();
  dm.Program().CurBH = 0;
  // The current order number is reset before the lines are emptied, so the form no longer refers
  // to a stored order.
  dm.FHDataSet.EmptyDataSet();
  dm.MainForm().DBGridEh1.RecalcFooters();
}

void ApplyCollectExtras(TDataModule1& dm, std::string_view extras) {
  TMainFormState& f = dm.MainForm();
  for (const std::string& piece : SplitText(extras, "##")) {
    const std::string item = Trim(piece);
    // Labels are searched anywhere in the item, but the cut always removes its first seven
    // characters, the length of each label.
    if (item.find("DWEdit:") != std::string::npos) {
      f.DWEdit.SetText(WithoutFirstCharacters(item, 7));
    } else if (item.find("YFEdit:") != std::string::npos) {
      f.YFEdit.SetText(WithoutFirstCharacters(item, 7));
    } else if (item.find("RealJE:") != std::string::npos) {
      const double paid = NumberOf(WithoutFirstCharacters(item, 7));
      // Paid 100, JE footer 90 and freight 8 give a discount of 2. The freight is read from the
      // form, so a YFEdit item must come earlier in extras to count.
      f.ALLYHJEEdit.SetText(FloatToStr(paid - (f.DBGridEh1.FooterSum("JE") + NumberOf(f.YFEdit.Text()))));
    }
  }
}

void TFormRuleTarget::SetValue(std::string_view label, std::string_view value) { dm_.SetValueMainForm(label, value); }

void TFormRuleTarget::SetValueList(std::string_view label, TRegStrings& values) {
  dm_.SetValueListMainForm(label, values);
}

void TFormRuleTarget::SetValueAll(std::string_view labels, const TRegStrings& values) {
  dm_.SetValueAllMainForm(labels, values);
}

void TFormRuleTarget::SetValueAllList(std::string_view labels, const TRegStrings& values) {
  dm_.SetValueALLListMainForm(labels, values);
}

// Checked on each call, so the box decides the run in force when the run asks.
bool TFormRuleTarget::CollectsEveryBlock() { return !dm_.MainForm().IECCB8.Checked(); }

void TFormRuleTarget::BlockStart(const TRuleRun& run) {
  // The source name is written again because ClearOrderForm's InitMainForm comes before it.
  ClearOrderForm(dm_);
  dm_.MainForm().DASOURCEEdit.SetText(run.SourceName);
}

void TFormRuleTarget::BlockFinish(const TRuleRun& /*run*/) { dm_.CZFHInfo("APPE", true); }

}  // namespace quillo
