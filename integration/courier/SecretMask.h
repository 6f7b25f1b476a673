#pragma once
// Keeps account secrets out of the courier logs: every occurrence of a
// secret, as typed or in the encoded forms the requests carry it in, is
// replaced by "******" before a line is written.
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

class TSecretMask {
 public:
  void Add(std::string_view secret);  // an empty secret is ignored
  std::string Apply(std::string_view text) const;

 private:
  std::vector<std::string> forms_;  // longest first
};

}  // namespace quillo
