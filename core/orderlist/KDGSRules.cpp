#include "core/orderlist/KDGSRules.h"

#include <optional>
#include <unordered_map>

#include "dbengine/filter/QuoteFilterText.h"
#include "platform/text/Collation.h"
#include "platform/text/LikeMatch.h"
#include "platform/text/TextBlanks.h"

namespace quillo {
namespace {

void EraseAll(std::string& text, const std::string& part) {
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

std::string Trimmed(const std::string& text) { return std::string(TrimBlanks(text)); }

// The rule's non-empty parts, trimmed, in the order they are tested.
std::vector<std::string> RuleParts(const TCourierRule& rule) {
  std::vector<std::string> parts;
  for (const std::string* value : {&rule.SHEN, &rule.SHI, &rule.QU, &rule.JD}) {
    std::string part = Trimmed(*value);
    if (!part.empty()) parts.push_back(std::move(part));
  }
  return parts;
}

// Whether an order's address holds a rule part (SAddress LIKE '%part%'),
// worked out when first asked and kept per part, up to a bound on the
// memory the answers take (parts beyond it are tested each time).
class PartMatches {
 public:
  struct Part {
    std::string pattern;
    std::vector<int8_t> known;  // -1 not yet tested, else 0 or 1
    bool holdersKnown = false;
    std::optional<std::vector<uint32_t>> holdsIt;  // Holders(), when kept
  };
  PartMatches(const std::vector<TRuleOrder>& orders, bool caseInsensitive)
      : orders_(orders), caseSensitive_(!caseInsensitive) {}
  Part& Of(const std::string& part) {
    auto [it, added] = parts_.try_emplace(part);
    if (added) {
      it->second.pattern = "%" + EscapeLikeText(part) + "%";
      if (kept_ + orders_.size() <= kKeptAnswers) {
        it->second.known.assign(orders_.size(), -1);
        kept_ += orders_.size();
      }
    }
    return it->second;
  }
  // The orders whose address holds the part, in order; nullptr beyond the
  // bound on kept answers (the caller then goes through every order).
  const std::vector<uint32_t>* Holders(Part& part) {
    if (!part.holdersKnown) {
      part.holdersKnown = true;
      if (kept_ + orders_.size() > kKeptAnswers) return nullptr;
      kept_ += orders_.size();
      part.holdsIt.emplace();
      for (size_t i = 0; i < orders_.size(); ++i)
        if (Test(part, i)) part.holdsIt->push_back(uint32_t(i));
      kept_ -= orders_.size() - part.holdsIt->size();
    }
    return part.holdsIt ? &*part.holdsIt : nullptr;
  }
  bool Test(Part& part, size_t order) {
    if (part.known.empty()) return LikeMatch(orders_[order].SAddress, part.pattern, caseSensitive_, kLikeEscape);
    int8_t& known = part.known[order];
    if (known < 0) known = LikeMatch(orders_[order].SAddress, part.pattern, caseSensitive_, kLikeEscape) ? 1 : 0;
    return known == 1;
  }

 private:
  static constexpr size_t kKeptAnswers = size_t(64) << 20;
  const std::vector<TRuleOrder>& orders_;
  bool caseSensitive_;
  size_t kept_ = 0;
  std::unordered_map<std::string, Part> parts_;
};

}  // namespace

std::string CourierRuleBaseFilter(const std::string& listFilter, bool onlyWithoutCourier) {
  std::string base = listFilter;
  EraseAll(base, "AND NOT YDY");
  EraseAll(base, "AND YDY");
  // A filter that starts with "AND" does not parse: an empty query has only the limits.
  base = TrimBlanks(base).empty() ? "NOT YDY AND NOT YFH" : base + " AND NOT YDY AND NOT YFH";
  if (onlyWithoutCourier) base += " AND SKDD = ''";
  return base;
}

std::string CourierRuleEMSFilter(const std::string& base) { return base + " AND SSendType='EMS'"; }

std::string CourierRuleFilter(const std::string& base, const TCourierRule& rule) {
  std::string filter = base;
  for (const std::string& part : RuleParts(rule))
    filter += " AND (" + LikeContains("SAddress", part) + ")";
  return filter;
}

int CourierRuleStepCount(const std::vector<TCourierRule>& rules, const TCourierRuleOptions& options) {
  return static_cast<int>(rules.size()) + (options.SetEMS ? 1 : 0) + (options.DefaultCourier.empty() ? 0 : 1);
}

std::vector<std::string> ApplyCourierRules(const std::vector<TRuleOrder>& orders,
                                           const std::vector<TCourierRule>& rules,
                                           const TCourierRuleOptions& options,
                                           const std::function<void()>& step) {
  std::vector<std::string> courier;
  courier.reserve(orders.size());
  for (const TRuleOrder& order : orders) courier.push_back(order.SKDD);
  const bool ci = options.CaseInsensitive;
  // With CB2 a step reaches only the orders whose courier is still empty,
  // as the filter SKDD = '' would select them after the steps before. An
  // order's emptiness is worked out when its courier is set, not at every
  // step: a collated compare per order and step would cost most of the run.
  const auto isEmpty = [ci](const std::string& value) { return CompareDBStrings(value, "", false, -1, ci) == 0; };
  std::vector<char> empty;
  if (options.OnlyWithoutCourier) {
    empty.reserve(orders.size());
    for (const std::string& value : courier) empty.push_back(isEmpty(value) ? 1 : 0);
  }
  const auto reachable = [&](size_t i) { return !options.OnlyWithoutCourier || empty[i]; };
  const auto setCourier = [&](size_t i, const std::string& value, bool valueEmpty) {
    courier[i] = value;
    if (options.OnlyWithoutCourier) empty[i] = valueEmpty ? 1 : 0;
  };
  const auto done = [&] {
    if (step) step();
  };
  if (options.SetEMS) {
    for (size_t i = 0; i < orders.size(); ++i)
      if (reachable(i) && CompareDBStrings(orders[i].SSendType, "EMS", false, -1, ci) == 0) setCourier(i, "EMS", false);
    done();
  }
  // Rules share their parts (a province, a city): each part is compared with
  // an order's address once, whichever rules hold it.
  PartMatches matches(orders, ci);
  for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
    std::vector<PartMatches::Part*> parts;
    for (const std::string& part : RuleParts(*rule)) parts.push_back(&matches.Of(part));
    const std::string value = Trimmed(rule->KDGS);
    const bool valueEmpty = options.OnlyWithoutCourier && isEmpty(value);
    const auto apply = [&](size_t i) {
      if (!reachable(i)) return;
      for (PartMatches::Part* part : parts)
        if (!matches.Test(*part, i)) return;
      setCourier(i, value, valueEmpty);
    };
    // Only the orders holding the rule's first part can match it: most
    // rules name a province or city that few of the orders hold.
    if (const std::vector<uint32_t>* holders = parts.empty() ? nullptr : matches.Holders(*parts.front())) {
      for (uint32_t i : *holders) apply(i);
    } else {
      for (size_t i = 0; i < orders.size(); ++i) apply(i);
    }
    done();
  }
  if (!options.DefaultCourier.empty()) {
    const bool valueEmpty = options.OnlyWithoutCourier && isEmpty(options.DefaultCourier);
    for (size_t i = 0; i < orders.size(); ++i)
      if (reachable(i)) setCourier(i, options.DefaultCourier, valueEmpty);
    done();
  }
  return courier;
}

}  // namespace quillo
