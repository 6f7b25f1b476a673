#pragma once
// The compression and encryption one open database applies to field data,
// over the engine's data-processing managers: the algorithms are chosen by
// the names in the file's options block.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillo {

using TKelpProgressHandler = std::function<void(int percent)>;

struct TKelpCodingProgress {
  TKelpProgressHandler Compress, Uncompress, Encrypt, Decrypt;
};

class TKelpDBCoder {
 public:
  explicit TKelpDBCoder(TKelpCodingProgress progress = {});
  ~TKelpDBCoder();
  TKelpDBCoder(const TKelpDBCoder&) = delete;
  TKelpDBCoder& operator=(const TKelpDBCoder&) = delete;

  // Raise "Compression algorithm module '%s' not found" /
  // "Encryption algorithm module '%s' not found" for unregistered names.
  void SelectCompression(const std::string& name);
  void SelectCipher(const std::string& name, int mode);
  void InitKey(const std::string& password);

  // Whole buffers, each coded from the cipher's initial vector.
  std::string Compress(const std::string& source);
  std::string Decompress(const std::string& source);
  void Encrypt(uint8_t* data, std::size_t size);
  void Decrypt(uint8_t* data, std::size_t size);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// One-shot coding of a buffer in place with a named cipher (the comments area).
void KelpEncryptBuffer(void* buffer, std::size_t size, const std::string& algoName, int mode,
                   const std::string& password);
void KelpDecryptBuffer(void* buffer, std::size_t size, const std::string& algoName, int mode,
                   const std::string& password);

}  // namespace quillo
