#pragma once
// Options of a dataset's filter: compare texts without case, and take a '*'
// in a text constant literally instead of as the end of a prefix.
#include <cstdint>
#include <initializer_list>

namespace quillo {

enum TFilterOption : uint8_t { foCaseInsensitive, foNoPartialCompare };

class TFilterOptions {
 public:
  constexpr TFilterOptions() = default;
  constexpr TFilterOptions(std::initializer_list<TFilterOption> Options) {
    for (TFilterOption Option : Options) Bits |= Bit(Option);
  }
  constexpr bool Contains(TFilterOption Option) const { return (Bits & Bit(Option)) != 0; }
  constexpr void Include(TFilterOption Option) { Bits |= Bit(Option); }
  constexpr void Exclude(TFilterOption Option) { Bits &= static_cast<uint8_t>(~Bit(Option)); }
  constexpr bool operator==(const TFilterOptions&) const = default;

 private:
  static constexpr uint8_t Bit(TFilterOption Option) { return static_cast<uint8_t>(1u << Option); }
  uint8_t Bits = 0;
};

}  // namespace quillo
