#pragma once
// What one piece of work cost the test process: the growth of its peak
// resident memory over what it held before, and the time it took. The peak
// is the kernel's high-water mark, set back to the present size when the
// probe starts (clear_refs "5"); where the kernel refuses that, the probe
// falls back to the process's lifetime peak, which only errs on the high
// side. Budgets checked with it are generous: they catch a reader that holds
// a whole inflated part, not a slow machine.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>

namespace quillo::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

class ResourceProbe {
 public:
  ResourceProbe() {
    std::ofstream("/proc/self/clear_refs") << "5";
    startResident_ = StatusKiB("VmRSS:");
    start_ = std::chrono::steady_clock::now();
  }
  // Bytes the peak rose above the resident size at the start. Under
  // AddressSanitizer freed blocks wait in its quarantine (hundreds of MB), so
  // the peak says nothing of the work: memory budgets hold in the plain
  // build only, and the probe answers 0 there.
  std::uint64_t PeakGrowthBytes() const {
    if (kUnderAddressSanitizer) return 0;
    const std::uint64_t peak = StatusKiB("VmHWM:");
    return peak > startResident_ ? (peak - startResident_) * 1024 : 0;
  }
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  static std::uint64_t StatusKiB(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
      if (word == key) {
        std::uint64_t kib = 0;
        status >> kib;
        return kib;
      }
    }
    return 0;
  }

  std::uint64_t startResident_ = 0;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace quillo::testing
