#pragma once
// The collection engine: a page capture (from the argument or the
// clipboard) is tidied, its rule set chosen, the set's steps run into the
// order form and the order saved; a page listing several orders is cut into
// blocks, each saved on its own. While the product short-name window is open
// the engine collects product titles instead.
#include <memory>
#include <string>

#include "core/datamodule/ICollectionEngine.h"
#include "integration/collection/RuleRun.h"

namespace quillo {

class TDataModule1;
class TRuleTableCache;

// "没有采集到姓名,系统放弃保存此订单"
inline constexpr std::string_view kNoReceiverNameMessage = "没有采集到姓名,系统放弃保存此订单";

// "共采集数据:%d条,请点击数据按钮进行查看"
std::string CollectedCountMessage(int blocks);

class TCollectionEngine : public ICollectionEngine {
 public:
  // Installs itself into the data module, which forwards GetHtml, GetMBH and
  // GetALLSPName to it; the destructor takes it out again.
  explicit TCollectionEngine(TDataModule1& dm);
  ~TCollectionEngine() override;
  TCollectionEngine(const TCollectionEngine&) = delete;
  TCollectionEngine& operator=(const TCollectionEngine&) = delete;

  // A run entered while another collection or an order save is running
  // changes nothing and returns false. Errors of the rules (a VarNew or piece
  // count that is no number, a faulty pattern) and of the tables reach the
  // caller; the progress window is hidden and the tables closed, and blocks
  // saved before stay saved.
  bool GetHtml(bool quiet, const std::string& text, bool showMessages, const std::string& extras) override;
  std::string GetMBH(const std::string& text) override;
  void GetALLSPName() override;
  void GetHtmlToDB(TDataSet& table, const std::string& text) override;
  void HoldRuleTables() override;
  void ReleaseRuleTables() override;

  // Called after every step of the runs that follow (empty: none).
  void SetTrace(TRuleTrace trace) { trace_ = std::move(trace); }

 private:
  bool Collect(bool quiet, const std::string& text, bool showMessages, const std::string& extras);

  TDataModule1& dm_;
  TRuleTrace trace_;
  std::unique_ptr<TRuleTableCache> heldRules_;  // while HoldRuleTables is in force
};

}  // namespace quillo
