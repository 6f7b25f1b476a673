#pragma once
// MD4 and the block buffering shared by MD4, RIPEMD-160 and the engine's SHA.
#include "dbengine/coding/HashBase.h"

namespace quillo {

class THash_MD4 : public THash {
 public:
  void Init() override;
  void Calc(const void* data, int size) override;
  void Done() override;
  int DigestKeySize() const override { return 16; }

 protected:
  virtual void Transform(const uint8_t* block);
  // Whether Done writes the bit length big-endian (SHA) or little-endian.
  virtual bool BigEndianLength() const { return false; }
  // Copies the chaining words into the digest bytes.
  virtual void StoreDigest();

  // Byte count taken so far; 32 bits, so it wraps after 4 GiB as in the file format.
  uint32_t count_ = 0;
  uint8_t buffer_[64] = {};
  uint32_t state_[5] = {};
};

}  // namespace quillo
