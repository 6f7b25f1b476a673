#pragma once
// The receiver address cut at blanks into province, city and district words
// and the rest, the form collection and entry give an address.
#include <string>
#include <string_view>

namespace quillo {

struct TAddressWords {
  std::string Word1;  // province
  std::string Word2;  // city
  std::string Word3;  // district
  std::string Rest;   // street address
};

// Each word is the text before the next ASCII blank, which is then removed
// with everything before it. With no blank left the word is empty and the
// text is kept: an address without blanks gives three empty words and the
// whole address as the rest; two blanks in a row give an empty word.
TAddressWords AddressWords(std::string_view address);

}  // namespace quillo
