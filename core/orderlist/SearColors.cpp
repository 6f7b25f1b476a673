/*
 * Works out each order row's background colour. FillColorSet or FillColorSetFromAll builds a
 * TColorZTSet once per pass over the table, grouping the open orders by nick. OrderRowColor then
 * answers each row with map lookups. An open order turns red when its nick has another address and
 * lime when it has another state. Other orders are coloured by the held flag or by their state
 * text.
 */
#include "core/orderlist/SearColors.h"

#include <vector>

#include "platform/data/DataSet.h"

namespace quillo {
namespace {

// An empty state counts as open, like the two named states.
bool OpenState(std::string_view state) { return state.empty() || state == "买家已付款" || state == "等待买家付款"; }

}  // namespace

bool IsOpenColorOrder(const TOrderColorRow& row) {
  return !row.YDY && !row.YFH && !row.STOPFH && OpenState(row.SZT) && !row.SDW.empty() && !row.SAddress.empty();
}

void TColorZTSet::Add(const std::string& nick, const std::string& address, const std::string& state) {
  // Counts every call, so repeated nick/address/state rows each add one.
  ++rows_;
  // The first sighting only stores its address and state. Later ones compare against that first
  // value. For example, addresses X, X, Y set others on the third call, after which HasOther(X) is
  // true.
  auto [it, added] = byNick_.try_emplace(nick);
  Nick& n = it->second;
  if (added) {
    n.address.first = address;
    n.state.first = state;
    return;
  }
  n.address.Add(address);
  n.state.Add(state);
}

bool TColorZTSet::OtherAddress(const std::string& nick, const std::string& address) const {
  auto it = byNick_.find(nick);
  // A nick not in the set never reports another value.
  return it != byNick_.end() && it->second.address.HasOther(address);
}

bool TColorZTSet::OtherState(const std::string& nick, const std::string& state) const {
  auto it = byNick_.find(nick);
  return it != byNick_.end() && it->second.state.HasOther(state);
}

void FillColorSet(TDataSet& orders, TColorZTSet& set) {
  set.Clear();
  TField& nick = orders.FieldByName("SDW");
  TField& address = orders.FieldByName("SAddress");
  TField& state = orders.FieldByName("SZT");
  for (orders.First(); !orders.Eof(); orders.Next()) set.Add(nick.AsString(), address.AsString(), state.AsString());
}

void FillColorSetFromAll(TDataSet& orders, TColorZTSet& set) {
  set.Clear();
  TField& ydy = orders.FieldByName("YDY");
  TField& yfh = orders.FieldByName("YFH");
  TField& held = orders.FieldByName("STOPFH");
  TField& nick = orders.FieldByName("SDW");
  TField& address = orders.FieldByName("SAddress");
  TField& state = orders.FieldByName("SZT");
  const std::vector<TField*> fields{&ydy, &yfh, &held, &nick, &address, &state};
  TOrderColorRow row;
  // The flags first: a printed, shipped or held order (most of a shop's
  // table) is settled without reading its texts, which a table decodes
  // only when they are read.
  orders.PeekRecords(1, orders.RecordCount(), [&](int) {
    // The checks run in the same order as IsOpenColorOrder but stop as early as possible. The
    // row's flags stay false because flagged records return here, so the final IsOpenColorOrder
    // call passes on the flags and rechecks the texts.
    if (ydy.AsBoolean() || yfh.AsBoolean() || held.AsBoolean()) return;
    row.SZT = state.AsString();
    if (!OpenState(row.SZT)) return;
    row.SDW = nick.AsString();
    if (row.SDW.empty()) return;
    row.SAddress = address.AsString();
    if (IsOpenColorOrder(row)) set.Add(row.SDW, row.SAddress, row.SZT);
  }, &fields);
}

TColor OrderRowColor(const TOrderColorRow& row, const TColorZTSet& set) {
  if (IsOpenColorOrder(row)) {
    // An address conflict wins over a state conflict.
    if (set.OtherAddress(row.SDW, row.SAddress)) return clRed;
    if (set.OtherState(row.SDW, row.SZT)) return clLime;
    return clDefault;
  }
  // The held flag wins over every state text.
  if (row.STOPFH) return kHeldColor;
  if (row.SZT == "等待买家付款") return clYellow;
  if (row.SZT == "交易关闭") return clGray;
  if (row.SZT == "货到付款") return clAqua;
  if (row.SZT == "退款中") return clTeal;
  return clDefault;
}

}  // namespace quillo
