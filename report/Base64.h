#pragma once
// Base64 (RFC 4648, standard alphabet, padded) for the pictures of templates.
#include <optional>
#include <string>
#include <string_view>

namespace quillo {

std::string Base64Encode(std::string_view bytes);
// nullopt for anything but canonical padded Base64 (no blanks, no line breaks).
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace quillo
