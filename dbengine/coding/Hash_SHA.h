#pragma once
// The engine's SHA: SHA-0 (no rotation in the message schedule) with the
// family's 32-bit byte count. Its digest keys the ciphers and its MIME64 text
// is the password hash stored in database files, so it must stay as it is.
#include <string>
#include <string_view>

#include "dbengine/coding/Hash_RipeMD.h"

namespace quillo {

class THash_SHA : public THash_RipeMD160 {
 protected:
  void Transform(const uint8_t* block) override;
  bool BigEndianLength() const override { return true; }
  void StoreDigest() override;
};

// MIME64 text of the SHA-0 digest of a password (UTF-8), taken over its GBK
// bytes as database files store it.
std::string HashPassword(std::string_view password);

}  // namespace quillo
