/*
 * RIPEMD-160 as a THash_MD4 with a 20-byte digest and its own block transform.
 */
#pragma once
#include "dbengine/coding/Hash_MD.h"

namespace quillo {

class THash_RipeMD160 : public THash_MD4 {
 public:
  int DigestKeySize() const override { return 20; }

 protected:
  void Transform(const uint8_t* block) override;
};

}  // namespace quillo
