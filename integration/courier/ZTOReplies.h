#pragma once
// Readers of the ZTO services' JSON replies (lenient JSON). counter, keys and
// result may come as objects or as JSON texts; both are read. Each raises
// ELenientJsonError for a reply that is no JSON or lacks a key it needs.
#include <optional>
#include <string>
#include <string_view>

namespace quillo {

// mail.counter: the available count as text; nullopt when result is false.
std::optional<std::string> ReadZTOCount(std::string_view reply);

// order.marke: the marke text (no flag is read).
std::string ReadZTOMarke(std::string_view reply);

// order.submit: mailno and mark; nullopt when result is false.
struct TZTOSubmitKeys {
  std::string MailNo, Mark;
};
std::optional<TZTOSubmitKeys> ReadZTOSubmit(std::string_view reply);

// The mark service: print_mark; nullopt when status is false.
std::optional<std::string> ReadZTOPrintMark(std::string_view reply);

}  // namespace quillo
