/*
 * Raises a database error from every coding entry point: choosing a compression or a cipher by
 * name, and the one-shot buffer calls, report the requested name as a module that was not found.
 * Key setup, compression, decompression and in-place encryption and decryption raise a general
 * error. TKelpDBCoder keeps its state behind a pointer to an implementation struct that holds only
 * the progress handlers given to the constructor.
 */
#include "dbengine/KelpDBCoding.h"

#include "platform/DatabaseError.h"

namespace quillo {

// Placeholder until the data-processing managers are merged in: no
// algorithm is registered.
struct TKelpDBCoder::Impl {
  TKelpCodingProgress progress;
};

TKelpDBCoder::TKelpDBCoder(TKelpCodingProgress progress) : impl_(new Impl{std::move(progress)}) {}
// Defaulted here rather than in the header because the unique_ptr can only destroy Impl where Impl
// is a complete type.
TKelpDBCoder::~TKelpDBCoder() = default;

void TKelpDBCoder::SelectCompression(const std::string& name) {
  DatabaseError("Compression algorithm module '" + name + "' not found");
}
void TKelpDBCoder::SelectCipher(const std::string& name, int) {
  DatabaseError("Encryption algorithm module '" + name + "' not found");
}
void TKelpDBCoder::InitKey(const std::string&) { DatabaseError("General error"); }
std::string TKelpDBCoder::Compress(const std::string&) { DatabaseError("General error"); }
std::string TKelpDBCoder::Decompress(const std::string&) { DatabaseError("General error"); }
void TKelpDBCoder::Encrypt(uint8_t*, std::size_t) { DatabaseError("General error"); }
void TKelpDBCoder::Decrypt(uint8_t*, std::size_t) { DatabaseError("General error"); }

void KelpEncryptBuffer(void*, std::size_t, const std::string& algoName, int, const std::string&) {
  DatabaseError("Encryption algorithm module '" + algoName + "' not found");
}
void KelpDecryptBuffer(void*, std::size_t, const std::string& algoName, int, const std::string&) {
  DatabaseError("Encryption algorithm module '" + algoName + "' not found");
}

}  // namespace quillo
