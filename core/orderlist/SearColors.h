#pragma once
// The order list's colour codes. The colour set (ColorZTDataSet) holds the
// open orders of the whole table: not printed, not shipped, not held, state
// empty, "买家已付款" or "等待买家付款", nick and address not empty. It is
// indexed once per build by buyer nick (its addresses and states), so each
// row's colour is answered without a pass over the set. Nicks, addresses and
// states compare exactly: "*" in a masked nick is a character like any other.
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/controls/Color.h"

namespace quillo {

class TDataSet;

inline constexpr TColor kHeldColor = RGBColor(128, 128, 255);
inline constexpr TColor kPickedLineColor = RGBColor(192, 220, 192);

// What the colour rules read of one order.
struct TOrderColorRow {
  bool YDY = false, YFH = false, STOPFH = false;
  std::string SDW, SAddress, SZT;
};

// Whether an order belongs to the colour set.
bool IsOpenColorOrder(const TOrderColorRow& row);

class TColorZTSet {
 public:
  void Clear() {
    byNick_.clear();
    rows_ = 0;
  }
  void Add(const std::string& nick, const std::string& address, const std::string& state);
  int RowCount() const { return rows_; }

  // Some order of nick has an address other than address
  // (the filter "SDW='nick' AND SAddress<>'address'" has a row).
  bool OtherAddress(const std::string& nick, const std::string& address) const;
  // Some order of nick has a state other than state.
  bool OtherState(const std::string& nick, const std::string& state) const;

 private:
  // What the questions need of a nick's orders: one address and one state
  // seen, and whether another one was seen too.
  struct Seen {
    std::string first;
    bool others = false;
    void Add(const std::string& value) { others = others || value != first; }
    bool HasOther(const std::string& value) const { return others || value != first; }
  };
  struct Nick {
    Seen address, state;
  };
  std::unordered_map<std::string, Nick> byNick_;
  int rows_ = 0;
};

// The filter of the table pass that fills the set.
inline constexpr const char* kColorSetFilter =
    "NOT YDY AND NOT YFH AND NOT STOPFH AND (SZT='' or SZT='买家已付款' or SZT='等待买家付款') AND SDW<>'' AND "
    "SAddress<>''";

// Fills the set from a dataset opened with kColorSetFilter.
void FillColorSet(TDataSet& orders, TColorZTSet& set);
// Fills the set from all orders of an unfiltered dataset, taking those the
// filter would pass: one read of each record, no filter pass before it.
void FillColorSetFromAll(TDataSet& orders, TColorZTSet& set);

// The background of an order row; clDefault keeps the grid's colour.
TColor OrderRowColor(const TOrderColorRow& row, const TColorZTSet& set);

}  // namespace quillo
