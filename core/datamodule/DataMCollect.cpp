// The collection engine's operations of the data module, answered by the
// engine installed from integration/.
#include "core/datamodule/ICollectionEngine.h"
#include "core/datamodule/DataM.h"

namespace quillo {

// With no collection engine installed, GetHtml answers true without collecting anything; with one
// installed, every argument goes through unchanged and its answer is returned as given.
bool TDataModule1::GetHtml(bool quiet, const std::string& text, bool showMessages, const std::string& extras) {
  return collectionEngine_ ? collectionEngine_->GetHtml(quiet, text, showMessages, extras) : true;
}

// Without an engine the answer is an empty string.
std::string TDataModule1::GetMBH(const std::string& text) {
  return collectionEngine_ ? collectionEngine_->GetMBH(text) : std::string();
}

void TDataModule1::GetALLSPName() {
  if (collectionEngine_) collectionEngine_->GetALLSPName();
}

void TDataModule1::GetHtmlToDB(TDataSet& table, const std::string& text) {
  if (collectionEngine_) collectionEngine_->GetHtmlToDB(table, text);
}

// Like the other calls here, HoldRuleTables and ReleaseRuleTables do nothing at all while no
// collection engine is installed.
void TDataModule1::HoldRuleTables() {
  if (collectionEngine_) collectionEngine_->HoldRuleTables();
}

void TDataModule1::ReleaseRuleTables() {
  if (collectionEngine_) collectionEngine_->ReleaseRuleTables();
}

}  // namespace quillo
