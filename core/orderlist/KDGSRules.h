#pragma once
// Choosing couriers by address rules, without datasets: the filters the
// rule window builds over the order list's query, and the application of
// the rules to the orders of that query in memory, in the rule window's
// order of steps (EMS, rules from last to first, default courier).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillo {

// A row of GZTable; rules are given in ALLIndex order.
struct TCourierRule {
  std::string SHEN, SHI, QU, JD, KDGS;
};

// An order of the base filter, as read once.
struct TRuleOrder {
  int32_t BH = 0;
  std::string SAddress, SSendType, SKDD;
};

struct TCourierRuleOptions {
  bool SetEMS = true;              // CB1: orders sent by EMS get "EMS"
  bool OnlyWithoutCourier = true;  // CB2: a step reaches only orders still without a courier
  std::string DefaultCourier;      // KDGSBox, trimmed; empty: no default step
  bool CaseInsensitive = true;     // the order list's filter options
};

// The list's filter without its printed-state conditions, limited to the
// unprinted, unshipped orders (and, with onlyWithoutCourier, those without
// a courier). An empty list filter gives the limits alone.
std::string CourierRuleBaseFilter(const std::string& listFilter, bool onlyWithoutCourier);
// The base filter narrowed to orders sent by EMS.
std::string CourierRuleEMSFilter(const std::string& base);
// The base filter narrowed to the addresses holding each non-empty part of
// the rule; the values are quoted for the filter text.
std::string CourierRuleFilter(const std::string& base, const TCourierRule& rule);
// The number of steps ApplyCourierRules runs (for the progress bar).
int CourierRuleStepCount(const std::vector<TCourierRule>& rules, const TCourierRuleOptions& options);

// Every order's courier after the steps (same order as orders); step runs
// after each step.
std::vector<std::string> ApplyCourierRules(const std::vector<TRuleOrder>& orders,
                                           const std::vector<TCourierRule>& rules,
                                           const TCourierRuleOptions& options,
                                           const std::function<void()>& step = {});

}  // namespace quillo
