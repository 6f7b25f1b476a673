#pragma once
// A list of orders as filter lines: "BH=" + number for the first order, then
// "OR BH=" + number for each further one. Its text (lines ended by CR LF)
// selects exactly those orders in fhm and their lines in fhd. The order
// list's detail search and its batch operations build their filters from it.
#include <cstdint>
#include <string>
#include <vector>

namespace quillo {

class TOrderNumberList {
 public:
  void Add(int32_t bh);
  bool Empty() const { return lines_.empty(); }
  size_t Count() const { return lines_.size(); }
  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines, each ended by CR LF; empty for no order.
  std::string Text() const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace quillo
