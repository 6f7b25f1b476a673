// Product short names and codes for the order form: table sptable through
// SPJCQ (opened by the caller), and the merchant codes the collection
// browser read for the items of the page.
#include <algorithm>

#include "core/datamodule/DataM.h"
#include "core/text/TextHelpers.h"

namespace quillo {

std::string TDataModule1::GetSPJC(std::string_view name, bool useShort) {
  const std::string title = Trim(name);
  std::string shortName;
  if (useShort && SPJCQ.Locate("SPName", title, 0)) shortName = Trim(SPJCQ.FieldByName("SPJC").AsString());
  return shortName.empty() ? title : shortName;
}

std::string TDataModule1::GetSPBM(std::string_view name) {
  if (!SPJCQ.Locate("SPName", Trim(name), 0)) return {};
  return Trim(SPJCQ.FieldByName("SPBM").AsString());
}

std::string TDataModule1::GetSPBMFromList(const std::vector<std::string>& titles, int index, bool consume) {
  if (index < 0 || index >= static_cast<int>(titles.size())) return {};
  std::string code;
  TWebCJFormState* browser = windows_.WebCJForm;
  if (browser && titles.size() == SnapshotIds.size()) {
    std::vector<std::string>& ids = browser->PageSnapshotIds;
    std::vector<std::string>& codes = browser->PageMerchantCodes;
    const auto hit = std::find(ids.begin(), ids.end(), Trim(SnapshotIds[size_t(index)]));
    if (hit != ids.end() && codes.size() == ids.size()) {
      const size_t p = size_t(hit - ids.begin());
      code = Trim(codes[p]);
      if (consume) {
        ids.erase(hit);
        codes.erase(codes.begin() + std::ptrdiff_t(p));
      }
    }
  }
  if (code.empty()) code = GetSPBM(Trim(RemoveAll(titles[size_t(index)], " ")));
  return code;
}

}  // namespace quillo
