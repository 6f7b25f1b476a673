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
    if (const std::string* known = Find(bytes)) {
      out.assign(*known);
      return;
    }
    make(out);
    Remember(bytes, out);
  }
  // Whether it still remembers: once off, a caller need not gather the bytes.
  bool On() const { return !off_; }
  // Get in two steps, for a caller that makes several values together: the
  // value remembered for bytes (null when there is none; every call counts
  // towards the trial), then, after a miss, the value made for them.
  const std::string* Find(std::string_view bytes) {
    if (off_) return nullptr;
    ++tries_;
    if (auto it = values_.find(bytes); it != values_.end()) {
      ++hits_;
      return &it->second;
    }
    return nullptr;
  }
  void Remember(std::string_view bytes, const std::string& value) {
    if (off_) return;
    if (tries_ == kTrial && hits_ * 4 < tries_) {
      off_ = true;
      values_.clear();
      return;
    }
    if (values_.size() >= kMostValues) values_.clear();
    values_.emplace(bytes, value);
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
