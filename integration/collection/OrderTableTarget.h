#pragma once
// An order-head record (the `fhm` layout) as the target of a collection run in
// the table dialect: the import collects a cell of the marketplace's receiver
// format into the new row it is about to post.
#include <string_view>

#include "integration/collection/RuleRun.h"

namespace quillo {

class TDataSet;

// One labelled value into its field (the eight labels of kOrderTableLabels,
// compared as whole texts; others are ignored). "地址;" loses every "'" and
// its outer blanks. A value the field cannot take (no date for "订单日期;")
// raises the field's conversion error.
void SetLabelledField(TDataSet& table, std::string_view label, std::string_view value);

// Labels, each ended by ";" (a label, or range code "@" label), and the lines
// of a list in step: item i takes line i, trimmed, or for a range item the
// lines its code selects joined; every item takes one line position. Stops
// when the labels or the lines run out.
void SetLabelledFieldList(TDataSet& table, std::string_view labels, const TRegStrings& list);

class TOrderTableRuleTarget : public TRuleTarget {
 public:
  explicit TOrderTableRuleTarget(TDataSet& table) : table_(table) {}

  void SetValue(std::string_view label, std::string_view value) override { SetLabelledField(table_, label, value); }
  void SetValueAll(std::string_view labels, const TRegStrings& values) override {
    SetLabelledFieldList(table_, labels, values);
  }
  // The table dialect hands over no lists.
  void SetValueList(std::string_view, TRegStrings&) override {}
  void SetValueAllList(std::string_view, const TRegStrings&) override {}

 private:
  TDataSet& table_;
};

}  // namespace quillo
