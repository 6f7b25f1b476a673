/*
 * Splits an address at its first three blanks into three words and keeps the remainder.
 */
#include "integration/courier/AddressWords.h"

namespace quillo {

TAddressWords AddressWords(std::string_view address) {
  auto next = [&address]() -> std::string {
    const std::size_t blank = address.find(' ');
    // Without a blank the word is empty and the address is left as it is: "a b" gives "a", "", ""
    // and Rest "b".
    if (blank == std::string_view::npos) return {};
    std::string word(address.substr(0, blank));
    address.remove_prefix(blank + 1);
    return word;
  };
  TAddressWords words;
  words.Word1 = next();
  words.Word2 = next();
  words.Word3 = next();
  words.Rest = std::string(address);
  return words;
}

}  // namespace quillo
