#pragma once
// The courier-rule window TKDGSSetForm ("根据地址批量设置快递公司"): edits
// the address rules of "KDDGZ.tdb" (GZQ, table GZTable) and applies them to
// the unprinted, unshipped orders of the order list's query, writing each
// changed order's courier once through SetQ.
#include <functional>
#include <string>
#include <vector>

#include "core/orderlist/KDGSRules.h"
#include "dbengine/dataset/KelpTable.h"
#include "platform/data/DBGridState.h"
#include "platform/data/DBNavPlus.h"
#include "platform/data/DataSource.h"
#include "platform/controls/FormState.h"

namespace quillo {

class TDataModule1;
class TSearFormState;

inline constexpr const char* kKDGSSetCaption = "根据地址批量设置快递公司";
inline constexpr const char* kCourierRuleFile = "KDDGZ.tdb";
inline constexpr const char* kCourierRuleSection = "KDDGZ";

// The province pick list of the rule grid, the empty item first.
const std::vector<std::string>& CourierRuleProvinces();

class TKDGSSetFormState : public TFormState {
 public:
  // FormCreate runs here; the window reference is set until the window goes.
  TKDGSSetFormState(TDataModule1& dm, TSearFormState& list);
  ~TKDGSSetFormState() override;

  TLabelState HeaderLabel{this, "HeaderLabel"};
  TLabelState HintLabel{this, "HintLabel"};
  TDBGridState DBGridEh2{this, "DBGridEh2"};
  TDBNavPlus DBNavPlus1{this, "DBNavPlus1"};
  TCheckBoxState CB1{this, "CB1"};
  TCheckBoxState CB2{this, "CB2"};
  TLabelState KDGSLabel{this, "KDGSLabel"};
  TComboBoxState KDGSBox{this, "KDGSBox", TComboBoxStyle::DropDownList};
  TButtonState PPBtn{this, "PPBtn"};
  TProgressBarState PBAR1{this, "PBAR1"};
  TButtonState CloseBtn{this, "CloseBtn"};

  TKelpTable GZQ, SetQ;
  TDataSource DSGZ;

  // Lets the user interface run while rules are applied (the view sets it).
  std::function<void()> ProcessMessages;

  void FormCreate();
  // Reads the options of [KDDGZ].
  void FormShow() override;
  // Writes the options and closes GZQ.
  void FormClose() override;
  void GZQBeforePost(TDataSet& rules);
  void PPBtnClick();
  void CloseBtnClick();
  // While rules are applied the window refuses to close.
  bool Applying() const { return applying_; }
  bool CanClose() const { return !applying_; }

  // Every fhm order the filter selects gets the courier, one by one.
  void SetKDD(const std::string& filter, const std::string& courier);

 private:
  std::vector<TCourierRule> ReadRules();
  // One read of the base set, the steps in memory, each changed order written once.
  void ApplyInMemory(const std::string& base, const std::vector<TCourierRule>& rules,
                     const TCourierRuleOptions& options);
  // The steps as filters, for list filters that read the courier themselves.
  void ApplyStepByStep(const std::string& base, const std::vector<TCourierRule>& rules,
                       const TCourierRuleOptions& options);
  void Tick();
  void SetBusy(bool busy);
  TDataModule1& dm_;
  TSearFormState& list_;
  bool applying_ = false;
};

// The order list's 快递公司匹配: the window modally.
void ShowKDGSSetForm(TDataModule1& dm, TSearFormState& list);

}  // namespace quillo
