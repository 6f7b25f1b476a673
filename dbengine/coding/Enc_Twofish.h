#pragma once
// The engine's Twofish. It departs from the published cipher in two places,
// and data written with it can only be read with the same variant:
// - the odd round subkeys are ROL(A + (B shr 1), 9) where the published key
//   schedule has A + 2B;
// - 15 passes of two rounds (30 rounds) in which each pass shares one subkey
//   pair with the next.
// Keys are zero-padded to 16, 24 or 32 bytes (a 20-byte key counts as 24).
#include "dbengine/coding/EncryptBase.h"

namespace quillo {

class TEnc_Twofish : public TEncrypt {
 public:
  static constexpr TEncryptContext Context{16, 32, 4256};

  TEnc_Twofish() : TEncrypt(Context) {}
  TEncryptContext GetContext() const override { return Context; }
  const char* ClassName() const override { return "TEnc_Twofish"; }
  void Encode(uint8_t* block) override;
  void Decode(uint8_t* block) override;
  void Init(const void* key, int keySize, const void* iVector) override;

 private:
  // State layout: 40 round subkeys, then the four key-dependent S-boxes with
  // the MDS matrix folded in (256 words each).
  uint32_t* K() { return State(); }
  uint32_t* SBox(int box) { return State() + 40 + 256 * box; }
  uint32_t G(uint32_t x);
};

}  // namespace quillo
