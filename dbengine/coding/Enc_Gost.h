#pragma once
// GOST 28147-89, basic transformation, with the engine's fixed S-boxes.
// Keys shorter than 32 bytes are padded with zero bytes.
#include "dbengine/coding/EncryptBase.h"

namespace quillo {

class TEnc_Gost : public TEncrypt {
 public:
  static constexpr TEncryptContext Context{8, 32, 32};

  TEnc_Gost() : TEncrypt(Context) {}
  TEncryptContext GetContext() const override { return Context; }
  const char* ClassName() const override { return "TEnc_Gost"; }
  void Encode(uint8_t* block) override;
  void Decode(uint8_t* block) override;
  void Init(const void* key, int keySize, const void* iVector) override;
};

// The engine's S-boxes S1..S8; S1 acts on the least significant 4 bits.
extern const uint8_t kGostSBox[8][16];

}  // namespace quillo
