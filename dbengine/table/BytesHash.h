#pragma once
// A hash over byte strings that also takes a string_view, so a set or map
// keyed by std::string is looked up without copying the bytes into one.
#include <cstddef>
#include <functional>
#include <string_view>

namespace quillo {

struct TBytesHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};

}  // namespace quillo
