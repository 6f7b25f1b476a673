#pragma once
// The receivers of the orders imported in this run: the key name + "&&" +
// address + "&&" of each order with both filled, and that order's BH. A
// later row of the same receiver is merged into it.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillo {

class TReceiverMemory {
 public:
  static std::string Key(std::string_view name, std::string_view address) {
    return std::string(name) + "&&" + std::string(address) + "&&";
  }
  // The remembered order's BH, or 0 when the key is not known.
  int32_t Find(const std::string& key) const {
    const auto it = bh_.find(key);
    return it == bh_.end() ? 0 : it->second;
  }
  void Remember(const std::string& key, int32_t bh) { bh_.emplace(key, bh); }
  void Clear() { bh_.clear(); }

 private:
  std::unordered_map<std::string, int32_t> bh_;
};

}  // namespace quillo
