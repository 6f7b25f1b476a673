#pragma once
// The coded keys of one index remembered by the stored field bytes they were
// made from. Orders repeat their provinces, couriers, shops and states, and
// a text's key (a collation sort key) costs far more than a look-up. An
// index whose values hardly repeat stops remembering after a trial.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quillo {

class TKelpKeyMemo {
 public:
  // make() codes the key of raw; it must give the same key for the same raw.
  template <class Make>
  std::string Get(std::string_view raw, Make&& make) {
    if (off_) return make();
    ++tries_;
    if (auto it = keys_.find(std::string(raw)); it != keys_.end()) {
      ++hits_;
      return it->second;
    }
    std::string key = make();
    if (tries_ == kTrial && hits_ * 4 < tries_) {
      off_ = true;
      keys_.clear();
      return key;
    }
    if (keys_.size() >= kMostKeys) keys_.clear();
    keys_.emplace(raw, key);
    return key;
  }

 private:
  static constexpr int32_t kTrial = 512;
  static constexpr std::size_t kMostKeys = 512;
  std::unordered_map<std::string, std::string> keys_;
  int32_t tries_ = 0;
  int32_t hits_ = 0;
  bool off_ = false;
};

}  // namespace quillo
