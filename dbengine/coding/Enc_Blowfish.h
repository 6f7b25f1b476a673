#pragma once
// Blowfish: 64-bit blocks as two big-endian words, 16 rounds, keys up to 56 bytes.
#include "dbengine/coding/EncryptBase.h"

namespace quillo {

class TEnc_Blowfish : public TEncrypt {
 public:
  static constexpr TEncryptContext Context{8, 56, 4168};

  TEnc_Blowfish() : TEncrypt(Context) {}
  TEncryptContext GetContext() const override { return Context; }
  const char* ClassName() const override { return "TEnc_Blowfish"; }
  void Encode(uint8_t* block) override;
  void Decode(uint8_t* block) override;
  // Two blocks at a time: their rounds interleave, the lookups of one
  // filling the waits of the other.
  void DecodeBlocks(uint8_t* blocks, int count) override;
  void Init(const void* key, int keySize, const void* iVector) override;

 private:
  // State layout: P-array (18 words), then S-boxes 0..3 (256 words each).
  uint32_t* P() { return State(); }
  uint32_t* S(int box) { return State() + 18 + 256 * box; }
  void EncodeWords(uint32_t& left, uint32_t& right);
};

}  // namespace quillo
