/*
 * Formats the orders a batch print leaves out: each as the receiver's name, plus the order number
 * when there is one. The orders are joined one per line under a first line giving the reason.
 */
#include "integration/print/UnprintedOrders.h"

namespace quillo {

std::string OrderForMessage(TDataSet& row) {
  std::string text = row.FieldByName("SName").AsString();
  if (const std::string id = row.FieldByName("SOrderID").AsString(); !id.empty()) text += "（订单号 " + id + "）";
  return text;
}

std::string UnprintedOrdersMessage(const std::string& why, const std::vector<std::string>& orders) {
  std::string text = why;
  for (const std::string& order : orders) text += "\n" + order;
  return text;
}

}  // namespace quillo
