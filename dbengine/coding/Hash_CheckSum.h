#pragma once
// The engine's checksums: a rotate-and-XOR word sum and CRC-32 (zlib's CRC).
#include <cstdint>

#include "dbengine/coding/HashBase.h"

namespace quillo {

class THash_XOR32 : public THash {
 public:
  void Init() override;
  void Calc(const void* data, int size) override;
  void Done() override;
  int DigestKeySize() const override { return 4; }

 protected:
  uint32_t crc_ = 0;
};

class THash_CRC32 : public THash_XOR32 {
 public:
  void Init() override;
  void Calc(const void* data, int size) override;
  void Done() override;
};

// CRC-32 of the buffer; 0 for an empty buffer.
uint32_t CalcCRC32(const void* buffer, int size);

}  // namespace quillo
