#pragma once
// Little- and big-endian coding of fixed-size integers in byte buffers, as the
// file formats store them. Reads and writes go byte by byte,
// so unaligned addresses are fine.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace quillo {

inline uint16_t GetLE16(const void* p) {
  auto b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t GetLE32(const void* p) {
  auto b = static_cast<const uint8_t*>(p);
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
inline uint64_t GetLE64(const void* p) {
  auto b = static_cast<const uint8_t*>(p);
  return uint64_t(GetLE32(b)) | (uint64_t(GetLE32(b + 4)) << 32);
}
inline uint32_t GetBE32(const void* p) {
  auto b = static_cast<const uint8_t*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

inline void PutLE16(void* p, uint16_t v) {
  auto b = static_cast<uint8_t*>(p);
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
}
inline void PutLE32(void* p, uint32_t v) {
  auto b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}
inline void PutLE64(void* p, uint64_t v) {
  auto b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
}
inline void PutBE32(void* p, uint32_t v) {
  auto b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (24 - 8 * i));
}

// IEEE double stored as its 8 little-endian bytes.
inline double GetLEDouble(const void* p) {
  uint64_t bits = GetLE64(p);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
inline void PutLEDouble(void* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof d);
  PutLE64(p, bits);
}

// Appending forms for building byte strings.
inline void AppendLE16(std::string& s, uint16_t v) {
  char b[2];
  PutLE16(b, v);
  s.append(b, 2);
}
inline void AppendLE32(std::string& s, uint32_t v) {
  char b[4];
  PutLE32(b, v);
  s.append(b, 4);
}
inline void AppendLE64(std::string& s, uint64_t v) {
  char b[8];
  PutLE64(b, v);
  s.append(b, 8);
}

}  // namespace quillo
