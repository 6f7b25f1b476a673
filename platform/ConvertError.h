#pragma once
// The platform's conversion error: a text that is not a valid number, date or
// time, or a date or time part out of range. Distinct from the database error
// so callers can tell bad input from engine failures.
#include <stdexcept>
#include <string>

namespace quillo {

class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quillo
