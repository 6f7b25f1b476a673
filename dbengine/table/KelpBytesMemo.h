#pragma once
// Values made from byte strings, remembered by those bytes: the coded key
// of an index by its fields' slots, the decoded slot of a field by its
// stored bytes. Orders repeat their provinces, couriers, shops, senders and
// states, and a look-up costs far less than a decryption or a collation
// sort key. One whose bytes hardly repeat stops remembering after a trial,
// and at most a few dozen values are kept.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dbengine/table/BytesHash.h"

namespace quillo {

class TKelpBytesMemo {
 public:
  // Puts the value of bytes into out; make(out) makes it there and must
  // give the same value for the same bytes. out keeps its capacity, so a
  // caller that reuses it allocates only for what is remembered.
  template <class Make>
  void Get(std::string_view bytes, std::string& out, Make&& make) {
    if (off_) return make(out);
    ++tries_;
    if (auto it = values_.find(bytes); it != values_.end()) {
      ++hits_;
      out.assign(it->second);
      return;
    }
    make(out);
    if (tries_ == kTrial && hits_ * 4 < tries_) {
      off_ = true;
      values_.clear();
      return;
    }
    if (values_.size() >= kMostValues) values_.clear();
    values_.emplace(bytes, out);
  }

 private:
  static constexpr int32_t kTrial = 512;
  static constexpr std::size_t kMostValues = 64;
  std::unordered_map<std::string, std::string, TBytesHash, std::equal_to<>> values_;
  int32_t tries_ = 0;
  int32_t hits_ = 0;
  bool off_ = false;
};

}  // namespace quillo
