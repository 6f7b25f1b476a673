#pragma once
// The collection engine as the data module offers it to the windows: a page
// capture collected into the order form and saved, the rule set a capture
// chooses, and the product titles of a selling-items page while the product
// short-name window is open. It is implemented in integration/ and installed
// into the data module (TDataModule1::SetCollectionEngine).
#include <string>

namespace quillo {

class TDataSet;

class ICollectionEngine {
 public:
  virtual ~ICollectionEngine() = default;
  // Collects text (the clipboard's capture when empty) into the order form
  // and saves the order; quiet saves without the duplicate prompt, extras
  // carries values the caller already knows. False when no receiver name was
  // found, or when another collection or order save is running.
  virtual bool GetHtml(bool quiet, const std::string& text, bool showMessages, const std::string& extras) = 0;
  // The rule set of a tidied capture: its ID, "#" and the source name; empty when none fits.
  virtual std::string GetMBH(const std::string& text) = 0;
  // The product titles of the selling-items page on the clipboard into sptable.
  virtual void GetALLSPName() = 0;
  // Collects text into the current record of an order-head table (the `fhm`
  // layout), without the form, messages or saving; the caller posts it. A
  // value the field cannot take raises the field's conversion error.
  virtual void GetHtmlToDB(TDataSet& table, const std::string& text) = 0;
  // Between these, GetHtmlToDB keeps the rule sets and steps it has read
  // instead of reading them for every text (an import's run); the rule tables
  // must not change meanwhile.
  virtual void HoldRuleTables() = 0;
  virtual void ReleaseRuleTables() = 0;
};

}  // namespace quillo
