#pragma once
// The collection engine as the data module offers it to the windows: a page
// capture collected into the order form and saved, the rule set a capture
// chooses, and the product titles of a selling-items page while the product
// short-name window is open. It is implemented in integration/ and installed
// into the data module (TDataModule1::SetCollectionEngine).
#include <string>

namespace quillo {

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
};

}  // namespace quillo
