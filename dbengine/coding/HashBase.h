#pragma once
// Base of the engine's digest classes and the digest text forms.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillo {

class THash;
// A hash class as a value: makes a fresh object of that class.
using THashClass = std::unique_ptr<THash> (*)();

template <class H>
std::unique_ptr<THash> NewHash() {
  return std::make_unique<H>();
}

class THash {
 public:
  virtual ~THash();

  // Used as: Init, Calc any number of times, Done, then DigestKey.
  virtual void Init() {}
  virtual void Calc(const void* data, int size) {
    (void)data;
    (void)size;
  }
  virtual void Done() {}
  virtual const uint8_t* DigestKey() const { return digest_; }
  virtual int DigestKeySize() const { return 0; }

  // Format 0 means 64; 16: hexadecimal; 64: MIME64; any other: the raw digest bytes.
  std::string DigestStr(int format = 0) const;

  // Digest of the bytes of `text` (taken as they are, no text conversion) in
  // the default text form; copies the digest bytes to `digest` when given.
  static std::string CalcString(THashClass hashClass, uint8_t* digest, std::string_view text);
  static std::string CalcBuffer(THashClass hashClass, uint8_t* digest, const void* buffer,
                                int size);

 protected:
  // Large enough for every digest of the family; wiped on destruction.
  uint8_t digest_[20] = {};
};

// Two upper-case hex characters a byte; size < 0 means up to the first NUL.
std::string BufferToHex(const void* buffer, int size);

// The engine's Base64 variant: trailing zero 6-bit parts of every group are
// dropped, then the standard "=" padding is appended. Size < 0: up to the first NUL.
std::string BufferToMIME64(const void* buffer, int size);

}  // namespace quillo
