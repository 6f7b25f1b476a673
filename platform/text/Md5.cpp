/*
 * Computes MD5 through OpenSSL's one-shot EVP digest, checks that it is 16 bytes, and writes it as
 * hexadecimal in upper or lower case according to the digit table passed to Hex.
 */
#include "platform/text/Md5.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace quillo {
namespace {

std::string Hex(std::string_view raw, const char* digits) {
  std::string out;
  out.reserve(raw.size() * 2);
  // High nibble first, so the byte 0x3C gives "3C" or "3c".
  for (unsigned char c : raw) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

}  // namespace

std::string Md5Raw(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr) != 1 ||
      size != 16) {
    throw std::runtime_error("MD5 unavailable");
  }
  return std::string(reinterpret_cast<const char*>(digest), size);
}

std::string Md5Hex(std::string_view bytes) { return Hex(Md5Raw(bytes), "0123456789ABCDEF"); }

std::string Md5HexLower(std::string_view bytes) { return Hex(Md5Raw(bytes), "0123456789abcdef"); }

}  // namespace quillo
