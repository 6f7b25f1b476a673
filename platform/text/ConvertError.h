#pragma once
// The platform's conversion error: text that should hold a number does not.
#include <stdexcept>
#include <string>

namespace quillo {

class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

// "'abc' is not a valid integer value", the message of a failed integer read.
[[noreturn]] inline void RaiseInvalidInteger(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid integer value");
}

}  // namespace quillo
