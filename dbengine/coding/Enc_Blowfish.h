#pragma once
// Blowfish: 64-bit blocks as two big-endian words, 16 rounds, keys up to 56 bytes.
#include "dbengine/coding/EncryptBase.h"

namespace quillo {

class TEnc_Blowfish : public TEncrypt {
 public:
  static constexpr TEncryptContext Context{8, 56, 4168};

  TEnc_Blowfish() : TEncrypt(Context) {}
  ~TEnc_Blowfish() override;
  TEncryptContext GetContext() const override { return Context; }
  const char* ClassName() const override { return "TEnc_Blowfish"; }
  void Encode(uint8_t* block) override;
  void Decode(uint8_t* block) override;
  // Up to eight blocks at a time, decodes and the encode alike (decoding is
  // encoding under the P-array reversed): their rounds interleave, the
  // lookups of one filling the waits of the others.
  void CodeBlocks(uint8_t* blocks, int count, uint8_t* encodeToo) override;
  void CodeLanes(uint8_t* const* blocks, const uint8_t* encode, int count) override;
  void Protect() override;
  void Init(const void* key, int keySize, const void* iVector) override;

 private:
  // State layout: P-array (18 words), then S-boxes 0..3 (256 words each).
  uint32_t* P() { return State(); }
  uint32_t* S(int box) { return State() + 18 + 256 * box; }
  struct RoundF;
  void EncodeWords(uint32_t& left, uint32_t& right);
  template <int N>
  void Lanes(uint8_t* const* blocks, const uint32_t* const* keys);
  // Up to kLanes blocks, each under its own subkeys.
  void LanesOf(uint8_t* const* blocks, const uint32_t* const* keys, int n);
  static constexpr int kLanes = 8;

  uint32_t reversedP_[18] = {};  // P-array back to front, for decoding
};

}  // namespace quillo
