#pragma once
// Common base of the engine's block ciphers: the key from the SHA-0 digest of
// a password, the initial vector, the chaining state and the five block modes
// in which buffers of any length are coded. Stored field data depends on every
// byte these modes produce, so their partial-block rules must stay as they are.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/coding/HashBase.h"
#include "platform/files/DatabaseError.h"

namespace quillo {

// The ciphers' exception: a database error with an integer error code.
class EEncryptException : public EDatabaseError {
 public:
  EEncryptException(const std::string& message, int errorCode)
      : EDatabaseError(message), errorCode_(errorCode) {}
  int ErrorCode() const { return errorCode_; }

 private:
  int errorCode_;
};

// Error code of coding before a key was set.
inline constexpr int errNotInitialized = 3;

struct TEncryptContext {
  int BlockSize;
  int MaxKeySize;
  int StateSize;  // bytes of key schedule, a multiple of 4
};

// Block modes. Mode 0 is the engine's own chaining (every file uses it);
// 1 is CBC, 2 is 8-bit CFB, 3 is 8-bit OFB and 4 is ECB.
enum TCipherMode : int { cmMode0 = 0, cmCBC = 1, cmCFB8 = 2, cmOFB8 = 3, cmECB = 4 };

class TEncrypt;
// A cipher class as a value: makes a fresh object of that class.
using TEncryptClass = std::unique_ptr<TEncrypt> (*)();

template <class C>
std::unique_ptr<TEncrypt> NewEncrypt() {
  return std::make_unique<C>();
}

class TEncrypt {
 public:
  // Flag bits.
  static constexpr int flagKeyFromPassword = 0;
  static constexpr int flagInitialized = 9;

  virtual ~TEncrypt();
  TEncrypt(const TEncrypt&) = delete;
  TEncrypt& operator=(const TEncrypt&) = delete;

  virtual void SetFlag(int index, bool value);
  bool GetFlag(int index) const { return (flags_ >> index) & 1u; }
  virtual TEncryptContext GetContext() const = 0;
  // Name used in messages, the class name of the cipher.
  virtual const char* ClassName() const = 0;

  // One block in place under the current key.
  virtual void Encode(uint8_t* block) = 0;
  virtual void Decode(uint8_t* block) = 0;
  // Decodes count whole blocks in place and, when encodeToo is given,
  // encodes that one block in place: all on their own (the modes chain them
  // afterwards), so a cipher may work on several at once. By default one
  // after the other.
  virtual void CodeBlocks(uint8_t* blocks, int count, uint8_t* encodeToo);

  // Codes count blocks in place, each on its own: decoded, or encoded where
  // encode[i] is not 0. A cipher may work on several at once; by default
  // one after the other.
  virtual void CodeLanes(uint8_t* const* blocks, const uint8_t* encode, int count);

  // One value of a record, coded on its own from the initial vector. A text
  // (Text) comes back up to its first NUL, every byte from there on 0, as
  // a decode that stops at the piece holding the NUL gives it.
  struct TSlot {
    const uint8_t* Source;
    uint8_t* Dest;  // may be Source
    int Size;
    bool Text;
  };
  // Decodes each slot as DecodeBuffer right after Done would, and leaves the
  // chaining at the initial vector. In modes 0 and CBC of 8-byte blocks the
  // blocks of all values are decrypted side by side, round by round (a text
  // a piece at a time, one block first and doubling, most ending in the
  // first).
  void DecodeSlots(const TSlot* values, int count);

  // Sets the key (cut to MaxKeySize) and the initial vector: the first
  // BlockSize bytes of iVector, or the encryption of a block of 0xFF bytes
  // when iVector is null.
  virtual void Init(const void* key, int keySize, const void* iVector) = 0;
  // Restarts the chaining from the initial vector.
  virtual void Done();
  // Forgets key and vectors.
  virtual void Protect();

  // Key := the SHA-0 digest of the password's GBK bytes (the password is
  // UTF-8, like every text of the engine's interface; 20 bytes, at most
  // MaxKeySize). Init takes raw key bytes. The key schedule is kept when the
  // cipher holds that very key from an earlier InitKey without a vector
  // (every dataset that opens gives its database the password again).
  void InitKey(std::string_view password, const void* iVector = nullptr);

  // Code `size` bytes in the current mode, carrying on from the current
  // chaining state; source and dest may be the same.
  void EncodeBuffer(const void* source, void* dest, int size);
  void DecodeBuffer(const void* source, void* dest, int size);

  int Mode() const { return mode_; }
  // Modes outside 0..4 are refused with a database error.
  void SetMode(int mode);

  int BlockSize() const { return context_.BlockSize; }
  int MaxKeySize() const { return context_.MaxKeySize; }
  int StateSize() const { return context_.StateSize; }
  bool Initialized() const { return GetFlag(flagInitialized); }
  const uint8_t* Vector() const { return vector_.get(); }
  const uint8_t* Feedback() const { return feedback_.get(); }

  THashClass HashClass() const { return hashClass_; }
  // The hash object used for keys, made on first use.
  THash* Hash();

 protected:
  explicit TEncrypt(const TEncryptContext& context);

  // First step of every Init: clear the initialised flag, Protect, and bring
  // keySize into 0..MaxKeySize.
  void InitBegin(int& keySize);
  // Last step of every Init: set the vector and the feedback, mark initialised.
  void InitEnd(const void* iVector);

  // The key schedule, StateSize / 4 words.
  uint32_t* State() { return state_.get(); }
  const uint32_t* State() const { return state_.get(); }

 private:
  void CheckInitialized() const;
  // A one-way fingerprint of the key bytes: SHA-0 of the key, then of that.
  void KeyFingerprint(const uint8_t* key, int keySize, uint8_t* out);
  // The modes for a block size known at compile time (0: BlockSize()).
  template <int BS>
  void EncodeWith(const uint8_t* s, uint8_t* d, int size);
  template <int BS>
  void DecodeWith(const uint8_t* s, uint8_t* d, int size);
  // DecodeSlots where no slot is a text or longer than one 8-byte block.
  void DecodeOneBlockSlots(const TSlot* values, int count);
  // Modes 0 and CBC decoded in 64-bit words (8-byte blocks).
  void DecodeChained8(const uint8_t* s, uint8_t* d, int size);
  // Mode 3 codes both ways with the same loop.
  void OFB8(const uint8_t* s, uint8_t* d, int size, int bs);

  TEncryptContext context_;
  int mode_ = cmMode0;
  uint32_t flags_ = 0;
  THashClass hashClass_;
  std::unique_ptr<THash> hash_;
  std::unique_ptr<uint8_t[]> scratch_;
  std::unique_ptr<uint8_t[]> vector_;
  std::unique_ptr<uint8_t[]> feedback_;
  // The initial vector encoded: the key block of every value shorter than a
  // block in modes 0 and CBC (numbers, dates, flags), made once per key.
  std::unique_ptr<uint8_t[]> vectorKey_;
  std::unique_ptr<uint32_t[]> state_;
  // DecodeSlots' work space, kept from call to call (the staged blocks are
  // wiped after each): per slot its chaining, bytes done and this round's
  // staged blocks and tail key (-1 none, -2 the encoded vector).
  struct TSlotWork {
    uint64_t f;
    int done;
    int first;
    int blocks;
    int key;
    bool open;
  };
  std::vector<TSlotWork> slotWork_;
  std::vector<uint8_t> slotStaged_;
  std::vector<uint8_t*> slotLanes_;
  std::vector<uint8_t> slotEncode_;
  std::vector<int> slotOpen_;
  // Set by InitKey without a vector, forgotten by Protect (so by any Init).
  bool keyedFromPassword_ = false;
  uint8_t keyFingerprint_[20] = {};
};

// dest := a xor b, byte for byte; dest may be a or b.
void XORBuffers(const void* a, const void* b, int size, void* dest);

}  // namespace quillo
