#pragma once
// The platform's input/output error: a file that could not be opened,
// written or closed. ErrorCode is the system's error number.
#include <stdexcept>
#include <string>

namespace quillo {

class EInOutError : public std::runtime_error {
 public:
  EInOutError(const std::string& message, int errorCode)
      : std::runtime_error(message), errorCode_(errorCode) {}
  int ErrorCode() const { return errorCode_; }

 private:
  int errorCode_;
};

}  // namespace quillo
