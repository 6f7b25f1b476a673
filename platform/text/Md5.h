#pragma once
// MD5 digests as the outside services want them: courier signatures take
// upper-case hexadecimal, the SMS gateway lower-case.
#include <string>
#include <string_view>

namespace quillo {

// MD5 of the bytes: 32 upper-case hexadecimal digits, or the 16 raw bytes.
std::string Md5Hex(std::string_view bytes);
std::string Md5Raw(std::string_view bytes);
// The same digest in 32 lower-case hexadecimal digits.
std::string Md5HexLower(std::string_view bytes);

}  // namespace quillo
