#pragma once
// Helpers shared by the cipher tests: hex text, byte strings, and one-block
// coding through a cipher object in ECB mode.
#include <cstdint>
#include <string>
#include <vector>

#include "dbengine/coding/EncryptBase.h"

namespace quillo::testutil {

using Bytes = std::vector<uint8_t>;

inline Bytes FromHex(const std::string& hex) {
  Bytes b;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    b.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return b;
}

inline std::string ToHex(const Bytes& b) {
  static const char digits[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t v : b) {
    s += digits[v >> 4];
    s += digits[v & 15];
  }
  return s;
}

// Deterministic pseudo-random bytes.
inline Bytes Pattern(std::size_t n, uint32_t seed) {
  Bytes b(n);
  uint32_t x = seed * 2654435761u + 1;
  for (auto& v : b) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    v = static_cast<uint8_t>(x >> 7);
  }
  return b;
}

// The block function E (or D) of a keyed cipher: one block through mode 4.
inline Bytes EncodeBlock(TEncrypt& cipher, Bytes block) {
  int mode = cipher.Mode();
  cipher.SetMode(cmECB);
  cipher.EncodeBuffer(block.data(), block.data(), static_cast<int>(block.size()));
  cipher.SetMode(mode);
  cipher.Done();
  return block;
}

inline Bytes DecodeBlock(TEncrypt& cipher, Bytes block) {
  int mode = cipher.Mode();
  cipher.SetMode(cmECB);
  cipher.DecodeBuffer(block.data(), block.data(), static_cast<int>(block.size()));
  cipher.SetMode(mode);
  cipher.Done();
  return block;
}

}  // namespace quillo::testutil
