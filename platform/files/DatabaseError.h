#pragma once
// The one exception type of the table database: its message is the exact
// English text users and callers see ("Table 'x' not found", ...).
#include <stdexcept>
#include <string>
#include <string_view>

namespace quillo {

class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

// Message raised on behalf of a named component: "Name: message"; an unnamed
// component raises the bare message.
std::string ComponentMessage(std::string_view componentName, std::string_view message);

[[noreturn]] void DatabaseError(std::string_view message);
[[noreturn]] void DatabaseError(std::string_view message, std::string_view componentName);

// Silent abort: stops an operation without a message to the user.
class EAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace quillo
