/*
 * Writes labelled values of a collection run into an order-head record. A label is mapped to its
 * field through OrderTableField; a list of lines is paired with a ";"-ended label list, and items
 * of the form code@label take the lines that GetHBValue selects.
 */
#include "integration/collection/OrderTableTarget.h"

#include "core/text/RangeCode.h"
#include "core/rules/RuleLabels.h"
#include "core/text/TextHelpers.h"
#include "platform/data/DataSet.h"

namespace quillo {

void SetLabelledField(TDataSet& table, std::string_view label, std::string_view value) {
  const char* field = OrderTableField(label);
  // A label without a field is ignored and still uses up its line position in the list form.
  if (!field) return;
  if (label == "地址;") {
    table.FieldByName(field).SetAsString(Trim(RemoveAll(value, "'")));
  } else {
    table.FieldByName(field).SetAsString(value);
  }
}

void SetLabelledFieldList(TDataSet& table, std::string_view labels, const TRegStrings& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Each pass takes one label off the front. "姓名;电话;" with three lines sets two fields and
    // breaks on the third pass.
    const std::size_t semi = labels.find(';');
    if (semi == std::string_view::npos) break;
    const std::string_view item = labels.substr(0, semi + 1);
    labels.remove_prefix(semi + 1);
    const std::size_t at = item.find('@');
    if (at == std::string_view::npos) SetLabelledField(table, item, Trim(list[i]));
    else SetLabelledField(table, item.substr(at + 1), GetHBValue(item.substr(0, at), list));
  }
}

}  // namespace quillo
