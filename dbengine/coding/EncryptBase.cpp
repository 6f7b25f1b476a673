/*
 * Implements the shared machinery of the engine's block ciphers on top of a subclass's
 * single-block Encode and Decode: a key from a password, the initial and encoded vectors, and
 * buffer coding in five block modes. A subclass's Init calls InitBegin, which wipes everything
 * through Protect, then fills the key schedule and calls InitEnd, which sets the vector, copies it
 * into the feedback and encodes it into vectorKey_. EncodeBuffer and DecodeBuffer carry the
 * chaining in feedback_ from call to call until Done resets it to the vector. Decryption gathers
 * independent block decryptions into runs passed to CodeBlocks or CodeLanes, so a cipher can work
 * on several at once, and then applies the chaining in order.
 */
#include "dbengine/coding/EncryptBase.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "dbengine/coding/Hash_SHA.h"
#include "platform/text/TextCodec.h"

namespace quillo {
namespace {

// Overwrites key material in a way the compiler may not drop before a free.
void Wipe(void* p, std::size_t n, uint8_t value = 0) {
  // Each store through a volatile pointer counts as observable, so the loop is kept even when the
  // memory is freed right after.
  volatile uint8_t* b = static_cast<volatile uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i) b[i] = value;
}

// DecodeWith's stack buffers c and run are sized from this, so BlockSize must be at most 16 bytes.
constexpr int kMaxBlock = 16;
constexpr int kRunBlocks = 16;  // blocks decrypted together (mode 0, CBC)

inline void XorBytes(const uint8_t* a, const uint8_t* b, int size, uint8_t* dest) {
  for (int i = 0; i < size; ++i) dest[i] = a[i] ^ b[i];
}

}  // namespace

// Every buffer is sized from the context, so the block and state sizes stay fixed for the object's
// life. Protect then puts the buffers in the keyless state: the vector and feedback filled with
// 0xFF, the rest zero.
TEncrypt::TEncrypt(const TEncryptContext& context)
    : context_(context),
      hashClass_(&NewHash<THash_SHA>),
      scratch_(new uint8_t[static_cast<std::size_t>(context.BlockSize)]),
      vector_(new uint8_t[static_cast<std::size_t>(context.BlockSize)]),
      feedback_(new uint8_t[static_cast<std::size_t>(context.BlockSize)]),
      vectorKey_(new uint8_t[static_cast<std::size_t>(context.BlockSize)]),
      state_(new uint32_t[static_cast<std::size_t>(context.StateSize / 4)]) {
  Protect();
}

// Clearing flags_ first makes Initialized false. Every key-bearing buffer is then wiped before its
// unique_ptr frees it.
TEncrypt::~TEncrypt() {
  flags_ = 0;
  Wipe(scratch_.get(), static_cast<std::size_t>(BlockSize()));
  Wipe(vector_.get(), static_cast<std::size_t>(BlockSize()));
  Wipe(feedback_.get(), static_cast<std::size_t>(BlockSize()));
  Wipe(vectorKey_.get(), static_cast<std::size_t>(BlockSize()));
  Wipe(keyFingerprint_, sizeof keyFingerprint_);
  Wipe(state_.get(), static_cast<std::size_t>(StateSize()));
}

void TEncrypt::SetFlag(int index, bool value) {
  if (value)
    flags_ |= 1u << index;
  else
    flags_ &= ~(1u << index);
}

// Only mode_ changes. The chaining in feedback_ carries on, so call Done to restart it from the
// vector.
void TEncrypt::SetMode(int mode) {
  if (mode < cmMode0 || mode > cmECB)
    DatabaseError("Invalid cipher mode " + std::to_string(mode));
  mode_ = mode;
}

// Made on first use through hashClass_, which the constructor sets to SHA. The same object is
// reused by every InitKey.
THash* TEncrypt::Hash() {
  if (!hash_) hash_ = hashClass_();
  return hash_.get();
}

// The 0xFF vector is the block InitEnd encrypts when no vector is given. Clearing
// keyedFromPassword_ and the fingerprint means any Init makes the next InitKey rebuild the key
// schedule.
void TEncrypt::Protect() {
  keyedFromPassword_ = false;
  Wipe(keyFingerprint_, sizeof keyFingerprint_);
  SetFlag(flagKeyFromPassword, false);
  SetFlag(flagInitialized, false);
  const auto bs = static_cast<std::size_t>(BlockSize());
  Wipe(vector_.get(), bs, 0xFF);
  Wipe(feedback_.get(), bs, 0xFF);
  Wipe(vectorKey_.get(), bs);
  Wipe(scratch_.get(), bs);
  Wipe(state_.get(), static_cast<std::size_t>(StateSize()));
}

// Example: a 40-byte key for a cipher whose MaxKeySize is 32 becomes 32 bytes, and a negative size
// becomes 0.
void TEncrypt::InitBegin(int& keySize) {
  SetFlag(flagInitialized, false);
  Protect();
  keySize = std::clamp(keySize, 0, MaxKeySize());
}

// With no iVector, the vector is the encryption of Protect's 0xFF block, so it depends on the key
// alone. vectorKey_ is the vector encrypted once more. In modes 0 and CBC this is exactly the key
// block of a tail shorter than one block with nothing before it, which lets later code skip that
// cipher call.
void TEncrypt::InitEnd(const void* iVector) {
  const auto bs = static_cast<std::size_t>(BlockSize());
  if (iVector)
    std::memcpy(vector_.get(), iVector, bs);
  else
    Encode(vector_.get());
  std::memcpy(feedback_.get(), vector_.get(), bs);
  std::memcpy(vectorKey_.get(), vector_.get(), bs);
  Encode(vectorKey_.get());
  SetFlag(flagInitialized, true);
}

// Only the feedback is reset; the key and vectors stay. The next buffer is therefore coded as if
// it were the first after Init.
void TEncrypt::Done() {
  std::memcpy(feedback_.get(), vector_.get(), static_cast<std::size_t>(BlockSize()));
}

// Hashes the password's GBK bytes and compares a fingerprint of the resulting key with the one
// kept from the last vector-less InitKey. Init runs only when the fingerprints differ or when a
// vector is given.
void TEncrypt::InitKey(std::string_view password, const void* iVector) {
  const std::string keyBytes = Utf8ToGbk(password);
  THash* hash = Hash();
  hash->Init();
  hash->Calc(keyBytes.data(), static_cast<int>(keyBytes.size()));
  hash->Done();
  // The hash object belongs to this cipher, so its digest may be overwritten.
  auto digest = const_cast<uint8_t*>(hash->DigestKey());
  const int digestSize = hash->DigestKeySize();
  // Example: a 20-byte digest with a 32-byte MaxKeySize gives a 20-byte key.
  const int keySize = std::min(MaxKeySize(), digestSize);
  uint8_t fingerprint[sizeof keyFingerprint_];
  KeyFingerprint(digest, keySize, fingerprint);
  // Reuse needs all of these: no explicit vector (one would change vector_ and vectorKey_), an
  // earlier password key, a cipher still initialised, and an equal fingerprint.
  const bool sameKey = !iVector && keyedFromPassword_ && Initialized() &&
                       std::memcmp(fingerprint, keyFingerprint_, sizeof fingerprint) == 0;
  if (!sameKey) {
    Init(digest, keySize, iVector);
    // Only a vector-less key is remembered, since a later vector-less InitKey with the same
    // password yields the very same vectors.
    if (!iVector) {
      std::memcpy(keyFingerprint_, fingerprint, sizeof fingerprint);
      keyedFromPassword_ = true;
    }
  }
  Wipe(fingerprint, sizeof fingerprint);
  // Leave no plain key behind in the hash object.
  EncodeBuffer(digest, digest, digestSize);
  Done();
  SetFlag(flagKeyFromPassword, true);
}

// Two SHA passes: the first over the key bytes, the second over the first digest. Only the second
// result is kept, so keyFingerprint_ never holds the digest of the key itself.
void TEncrypt::KeyFingerprint(const uint8_t* key, int keySize, uint8_t* out) {
  THash_SHA h;
  for (int round = 0; round < 2; ++round) {
    h.Init();
    h.Calc(round == 0 ? key : out, round == 0 ? keySize : h.DigestKeySize());
    h.Done();
    std::memcpy(out, h.DigestKey(), sizeof keyFingerprint_);
  }
}

void TEncrypt::CheckInitialized() const {
  // Callers can tell this case from other database errors by the errNotInitialized code.
  if (!Initialized())
    throw EEncryptException(
        std::string(ClassName()) + " is not initialized call Init() or InitKey() before.",
        errNotInitialized);
}

void TEncrypt::EncodeBuffer(const void* source, void* dest, int size) {
  // A negative size is treated as 0 by EncodeWith.
  CheckInitialized();
  auto s = static_cast<const uint8_t*>(source);
  auto d = static_cast<uint8_t*>(dest);
  // Fixed block sizes let the compiler inline the copies and XORs.
  if (BlockSize() == 8)
    EncodeWith<8>(s, d, size);
  else if (BlockSize() == 16)
    EncodeWith<16>(s, d, size);
  else
    EncodeWith<0>(s, d, size);
}

void TEncrypt::DecodeBuffer(const void* source, void* dest, int size) {
  CheckInitialized();
  auto s = static_cast<const uint8_t*>(source);
  auto d = static_cast<uint8_t*>(dest);
  // 8-byte blocks in modes 0 and CBC take the word-wise path, and every other case takes the
  // generic one.
  if (BlockSize() == 8 && (mode_ == cmMode0 || mode_ == cmCBC))
    DecodeChained8(s, d, size);
  else if (BlockSize() == 8)
    DecodeWith<8>(s, d, size);
  else if (BlockSize() == 16)
    DecodeWith<16>(s, d, size);
  else
    DecodeWith<0>(s, d, size);
}

// OFB-8 is its own inverse: the key stream never depends on the data.
void TEncrypt::OFB8(const uint8_t* s, uint8_t* d, int size, int bs) {
  // Each output byte costs one full block encryption of the feedback register. The register then
  // shifts one byte left and takes in the key-stream byte, so with bs 8 it holds the last eight
  // key bytes after eight steps.
  uint8_t* f = feedback_.get();
  uint8_t* k = scratch_.get();
  for (int i = 0; i < size; ++i) {
    std::memcpy(k, f, static_cast<std::size_t>(bs));
    Encode(k);
    d[i] = s[i] ^ k[0];
    std::memmove(f, f + 1, static_cast<std::size_t>(bs - 1));
    f[bs - 1] = k[0];
  }
}

template <int BS>
void TEncrypt::EncodeWith(const uint8_t* s, uint8_t* d, int size) {
  // BS 0 means the block size is read at run time.
  const int bs = BS ? BS : BlockSize();
  uint8_t* f = feedback_.get();
  uint8_t* k = scratch_.get();
  size = std::max(size, 0);
  // whole is the number of bytes in full blocks. Example: size 21 with bs 8 gives whole 16 and a
  // 5-byte tail.
  int whole = size - size % bs;
  int i = 0;
  switch (mode_) {
    // Both modes XOR the plaintext with the feedback before Encode; they differ in the next
    // feedback. CBC takes the ciphertext, while mode 0 XORs the ciphertext into the running
    // feedback, so it depends on every earlier block.
    case cmMode0:
    case cmCBC:
      for (; i < whole; i += bs) {
        XorBytes(s + i, f, bs, k);
        Encode(k);
        if (mode_ == cmMode0)
          XorBytes(f, k, bs, f);
        else
          std::memcpy(f, k, static_cast<std::size_t>(bs));
        std::memcpy(d + i, k, static_cast<std::size_t>(bs));
      }
      // A partial tail is not padded. The feedback is encrypted and its first size-i bytes are
      // XORed into the plaintext, so the output keeps the input's length. In mode 0 the whole key
      // block also joins the feedback; CBC leaves the feedback as it is.
      if (i < size) {
        std::memcpy(k, f, static_cast<std::size_t>(bs));
        Encode(k);
        XorBytes(s + i, k, size - i, d + i);
        if (mode_ == cmMode0) XorBytes(f, k, bs, f);
      }
      break;
    case cmCFB8:
      // Each byte takes the first byte of the encrypted register as its key and shifts its
      // ciphertext byte into the register, so any length works without a tail rule.
      for (; i < size; ++i) {
        std::memcpy(k, f, static_cast<std::size_t>(bs));
        Encode(k);
        uint8_t c = s[i] ^ k[0];
        std::memmove(f, f + 1, static_cast<std::size_t>(bs - 1));
        f[bs - 1] = c;
        d[i] = c;
      }
      break;
    case cmOFB8:
      OFB8(s, d, size, bs);
      break;
    case cmECB:
      for (; i < whole; i += bs) {
        std::memcpy(k, s + i, static_cast<std::size_t>(bs));
        Encode(k);
        std::memcpy(d + i, k, static_cast<std::size_t>(bs));
      }
      // A partial tail is left as it is.
      if (i < size && d != s) std::memmove(d + i, s + i, static_cast<std::size_t>(size - i));
      break;
  }
  // Only the scratch block is wiped; feedback_ keeps the chaining for the next call.
  Wipe(k, static_cast<std::size_t>(bs));
}

template <int BS>
void TEncrypt::DecodeWith(const uint8_t* s, uint8_t* d, int size) {
  const int bs = BS ? BS : BlockSize();
  uint8_t* f = feedback_.get();
  uint8_t* k = scratch_.get();
  // Holds the current ciphertext block, because writing to d may overwrite s when coding in place.
  uint8_t c[kMaxBlock];
  size = std::max(size, 0);
  int whole = size - size % bs;
  int i = 0;
  uint8_t run[kRunBlocks * kMaxBlock];
  int runBytes = 0;
  switch (mode_) {
    case cmMode0:
    case cmCBC: {
      // A block's decryption depends on its ciphertext alone, and the key
      // block of a partial tail on the chaining after the whole blocks,
      // which the ciphertext alone gives too. So runs of blocks (the tail's
      // key block with the last run) are coded together, then chained in
      // order.
      const bool tail = whole < size;
      // The tail's key block needs the feedback as it stands after all whole blocks, so it is
      // replayed here from the ciphertext alone; in CBC that is simply the last whole ciphertext
      // block. k is then encrypted together with the last run.
      if (tail) {
        std::memcpy(k, f, static_cast<std::size_t>(bs));
        for (int j = 0; j < whole; j += bs) {
          if (mode_ == cmMode0)
            XorBytes(k, s + j, bs, k);
          else
            std::memcpy(k, s + j, static_cast<std::size_t>(bs));
        }
        // With no whole blocks there is no run for the key block to join. If the feedback still
        // equals the vector, the precomputed vectorKey_ serves; otherwise CodeBlocks with a count
        // of 0 encrypts k alone.
        if (whole == 0) {
          if (std::memcmp(k, vector_.get(), static_cast<std::size_t>(bs)) == 0)
            std::memcpy(k, vectorKey_.get(), static_cast<std::size_t>(bs));
          else
            CodeBlocks(run, 0, k);
        }
      }
      while (i < whole) {
        // A run holds at most kRunBlocks blocks, so run's 16 x kMaxBlock bytes are never exceeded.
        const int n = std::min(kRunBlocks, (whole - i) / bs);
        // runBytes tracks the largest run used, so only that much is wiped at the end.
        runBytes = std::max(runBytes, n * bs);
        std::memcpy(run, s + i, static_cast<std::size_t>(n * bs));
        // The tail key block is encrypted only together with the run that ends at whole.
        CodeBlocks(run, n, tail && i + n * bs == whole ? k : nullptr);
        for (int b = 0; b < n; ++b, i += bs) {
          std::memcpy(c, s + i, static_cast<std::size_t>(bs));  // s may be d
          // The plaintext is the decrypted block XOR the feedback before it. The feedback then
          // advances exactly as in EncodeWith.
          XorBytes(run + b * bs, f, bs, d + i);
          if (mode_ == cmMode0)
            XorBytes(f, c, bs, f);
          else
            std::memcpy(f, c, static_cast<std::size_t>(bs));
        }
      }
      if (tail) {
        // This is the same key block EncodeWith used for the tail, so the same XOR undoes it.
        XorBytes(s + i, k, size - i, d + i);
        if (mode_ == cmMode0) XorBytes(f, k, bs, f);
      }
      break;
    }
    case cmCFB8:
      for (; i < size; ++i) {
        std::memcpy(k, f, static_cast<std::size_t>(bs));
        Encode(k);
        uint8_t cb = s[i];
        d[i] = cb ^ k[0];
        std::memmove(f, f + 1, static_cast<std::size_t>(bs - 1));
        // The ciphertext byte, not the output byte, goes into the register, matching EncodeWith.
        f[bs - 1] = cb;
      }
      break;
    case cmOFB8:
      OFB8(s, d, size, bs);
      break;
    case cmECB:
      for (; i < whole; i += bs) {
        std::memcpy(k, s + i, static_cast<std::size_t>(bs));
        Decode(k);
        std::memcpy(d + i, k, static_cast<std::size_t>(bs));
      }
      if (i < size && d != s) std::memmove(d + i, s + i, static_cast<std::size_t>(size - i));
      break;
  }
  Wipe(k, static_cast<std::size_t>(bs));
  Wipe(c, sizeof c);
  Wipe(run, static_cast<std::size_t>(runBytes));
}

// Modes 0 and CBC for 8-byte blocks, the blocks and the chaining held in
// 64-bit words (XOR works byte for byte, so the words' byte order does not
// matter). The same steps as DecodeWith: runs of blocks decrypted together,
// the key block of a partial tail from the ciphertext alone.
void TEncrypt::DecodeChained8(const uint8_t* s, uint8_t* d, int size) {
  auto load = [](const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  auto store = [](uint8_t* p, uint64_t w) { std::memcpy(p, &w, 8); };
  const bool mode0 = mode_ == cmMode0;
  uint64_t f = load(feedback_.get());
  size = std::max(size, 0);
  // Rounds down to a multiple of 8; for example, 21 becomes 16.
  const int whole = size & ~7;
  const bool tail = whole < size;
  uint8_t key[8];
  if (tail) {
    uint64_t k = f;
    // Replays the chaining from the ciphertext alone, as in DecodeWith.
    for (int j = 0; j < whole; j += 8) k = mode0 ? k ^ load(s + j) : load(s + j);
    store(key, k);
    if (whole == 0) {
      if (std::memcmp(key, vector_.get(), 8) == 0)
        std::memcpy(key, vectorKey_.get(), 8);
      else
        CodeBlocks(key, 0, key);
    }
  }
  alignas(8) uint8_t run[kRunBlocks * 8];
  int runBytes = 0;
  for (int i = 0; i < whole;) {
    const int n = std::min(kRunBlocks, (whole - i) / 8);
    runBytes = std::max(runBytes, n * 8);
    for (int b = 0; b < n; ++b) store(run + 8 * b, load(s + i + 8 * b));
    CodeBlocks(run, n, tail && i + n * 8 == whole ? key : nullptr);
    for (int b = 0; b < n; ++b, i += 8) {
      const uint64_t c = load(s + i);  // before d is written: s may be d
      store(d + i, load(run + 8 * b) ^ f);
      // Reads c before the store would matter: CBC takes the ciphertext, and mode 0 XORs it into
      // the running feedback.
      f = mode0 ? f ^ c : c;
    }
  }
  if (tail) {
    for (int i = whole; i < size; ++i) d[i] = s[i] ^ key[i - whole];
    // The mode-0 feedback also takes in the tail key block, as in EncodeWith, so a following call
    // continues the same chain.
    if (mode0) f ^= load(key);
  }
  // The chaining lived in a local word until here and is written back only once.
  store(feedback_.get(), f);
  explicit_bzero(key, sizeof key);
  explicit_bzero(run, std::size_t(runBytes));
}

// By default one block at a time in index order. encode[b] picks the direction of each block, so
// one batch can mix tail-key encryptions with decryptions.
void TEncrypt::CodeLanes(uint8_t* const* blocks, const uint8_t* encode, int count) {
  for (int b = 0; b < count; ++b) {
    if (encode[b])
      Encode(blocks[b]);
    else
      Decode(blocks[b]);
  }
}

namespace {
// A text's bytes from its first NUL on read as 0.
void ClearAfterText(uint8_t* from, uint8_t* end) {
  // With no NUL in the range, nothing changes.
  if (auto* nul = static_cast<uint8_t*>(std::memchr(from, 0, std::size_t(end - from))))
    std::memset(nul, 0, std::size_t(end - nul));
}
}  // namespace

void TEncrypt::DecodeSlots(const TSlot* values, int count) {
  CheckInitialized();
  // Every slot is coded from the vector, so the chaining is reset first.
  Done();
  // Other block sizes and modes have no batched path. Each slot is decoded in turn, and Done
  // before the next makes each start from the vector.
  if (BlockSize() != 8 || (mode_ != cmMode0 && mode_ != cmCBC)) {
    for (int i = 0; i < count; ++i) {
      const TSlot& slot = values[i];
      DecodeBuffer(slot.Source, slot.Dest, slot.Size);
      Done();
      if (slot.Text && slot.Size > 0) ClearAfterText(slot.Dest, slot.Dest + slot.Size);
    }
    return;
  }
  bool oneBlockEach = true;
  // The fast path needs every slot to be a non-text of at most one block.
  for (int i = 0; i < count && oneBlockEach; ++i) oneBlockEach = !values[i].Text && values[i].Size <= 8;
  if (oneBlockEach) {
    DecodeOneBlockSlots(values, count);
    return;
  }
  auto load = [](const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  auto store = [](uint8_t* p, uint64_t w) { std::memcpy(p, &w, 8); };
  const bool mode0 = mode_ == cmMode0;
  const uint64_t iv = load(vector_.get());
  // A byte of the word is 0: a text's end lies in it.
  auto hasNul = [](uint64_t v) { return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0; };
  std::vector<TSlotWork>& work = slotWork_;
  work.resize(std::size_t(std::max(count, 0)));
  // The slots still being decoded: a round walks only these.
  std::vector<int>& open = slotOpen_;
  open.clear();
  for (int i = 0; i < count; ++i) {
    // Each slot starts its chaining at the vector with nothing done. Empty slots are closed at
    // once.
    work[std::size_t(i)] = {iv, 0, 0, 0, -1, values[i].Size > 0};
    if (values[i].Size > 0) open.push_back(i);
  }
  std::vector<uint8_t>& staged = slotStaged_;
  std::vector<uint8_t*>& lanes = slotLanes_;
  std::vector<uint8_t>& encodeFlags = slotEncode_;
  std::size_t stagedMost = 0;
  while (!open.empty()) {
    // This round's pieces: a text's piece doubles from one block (most
    // texts end in their first block or two, longer ones take few rounds
    // more), any other value comes whole. One staging area for all of them.
    std::size_t most = 0;
    for (int i : open) {
      TSlotWork& w = work[std::size_t(i)];
      const TSlot& slot = values[i];
      // left counts the whole blocks not yet decoded; the tail bytes after the last whole block
      // are handled separately.
      const int left = ((slot.Size & ~7) - w.done) / 8;
      // A text's piece is max(1, done/8) blocks, capped by left, giving pieces of 1, 1, 2, 4
      // blocks and so on. Example: after four rounds, done runs 8, 16, 32, 64.
      w.blocks = slot.Text ? std::min(std::max(1, w.done / 8), left) : left;
      // The +1 reserves a place for a possible tail-key block.
      most += std::size_t(w.blocks) + 1;
    }
    if (staged.size() < 8 * most) staged.resize(8 * most);
    if (encodeFlags.size() < most) encodeFlags.resize(most);
    std::size_t n = 0;
    for (int i : open) {
      TSlotWork& w = work[std::size_t(i)];
      const TSlot& slot = values[i];
      const int whole = slot.Size & ~7;
      w.first = int(n);
      uint64_t f = w.f;
      for (int b = 0; b < w.blocks; ++b) {
        const uint64_t c = load(slot.Source + w.done + 8 * b);
        store(staged.data() + 8 * n, c);
        encodeFlags[n++] = 0;
        // f is replayed over this piece's ciphertext only to find the chaining before the tail
        // key.
        f = mode0 ? f ^ c : c;
      }
      w.key = -1;
      // A tail key is staged only in the round whose piece reaches the last whole block, and only
      // if there are tail bytes.
      if (w.done + 8 * w.blocks == whole && whole < slot.Size) {
        // With no whole blocks and the chain still at the vector, the key block is vectorKey_ and
        // needs no cipher call; -2 marks this case.
        if (whole == 0 && f == iv) {
          w.key = -2;
        } else {
          store(staged.data() + 8 * n, f);
          encodeFlags[n] = 1;
          w.key = int(n++);
        }
      }
    }
    stagedMost = std::max(stagedMost, 8 * n);
    lanes.resize(n);
    for (std::size_t b = 0; b < n; ++b) lanes[b] = staged.data() + 8 * b;
    // All blocks and tail keys of every open slot in this round go to the cipher in one CodeLanes
    // call.
    if (n > 0) CodeLanes(lanes.data(), encodeFlags.data(), int(n));
    std::size_t still = 0;
    for (int i : open) {
      TSlotWork& w = work[std::size_t(i)];
      const TSlot& slot = values[i];
      const int whole = slot.Size & ~7;
      const int from = w.done;
      bool nul = false;
      for (int b = 0; b < w.blocks; ++b, w.done += 8) {
        // Each plaintext block is the staged decryption XOR the slot's own feedback, which then
        // advances by that block's ciphertext.
        const uint64_t c = load(slot.Source + w.done);  // before Dest is written: it may be Source
        const uint64_t plain = load(staged.data() + 8 * (w.first + b)) ^ w.f;
        store(slot.Dest + w.done, plain);
        nul = nul || hasNul(plain);
        w.f = mode0 ? w.f ^ c : c;
      }
      if (w.key != -1) {
        uint8_t key[8];
        // -2 takes the precomputed encoded vector; otherwise the key block is the one just
        // encrypted in the staging area.
        std::memcpy(key, w.key == -2 ? vectorKey_.get() : staged.data() + 8 * w.key, 8);
        for (int k = whole; k < slot.Size; ++k) {
          slot.Dest[k] = slot.Source[k] ^ key[k - whole];
          nul = nul || slot.Dest[k] == 0;
        }
        explicit_bzero(key, sizeof key);
        w.done = slot.Size;
      }
      // A text stops once a NUL appears in the bytes decoded this round, and the rest of the slot
      // is zeroed instead of decoded. Clearing starts at from, because earlier rounds' bytes held
      // no NUL.
      if (slot.Text && nul) {
        ClearAfterText(slot.Dest + from, slot.Dest + slot.Size);
        w.open = false;
      } else if (w.done >= slot.Size) {
        w.open = false;
      }
      // open is compacted in place and keeps its order.
      if (w.open) open[still++] = i;
    }
    open.resize(still);
  }
  // Sizing to the largest staging used this call makes the wipe cover every byte written.
  staged.resize(stagedMost);
  if (!staged.empty()) explicit_bzero(staged.data(), staged.size());  // nothing staged: no buffer to wipe
}

// Numbers, dates and flags: each slot is one whole block, decrypted and
// chained from the initial vector, or shorter than a block, coded under the
// encoded vector (no decryption at all). The whole blocks of a group go
// through the cipher together.
void TEncrypt::DecodeOneBlockSlots(const TSlot* values, int count) {
  // Groups of 32 blocks per CodeBlocks call keep the stack buffers at a fixed size.
  constexpr int kGroup = 32;
  alignas(8) uint8_t staged[kGroup * 8];
  int index[kGroup];
  const uint8_t* iv = vector_.get();
  const uint8_t* key = vectorKey_.get();
  int stagedMost = 0;
  for (int from = 0; from < count;) {
    int n = 0;
    int i = from;
    for (; i < count && n < kGroup; ++i) {
      const TSlot& slot = values[i];
      // Size 8 is one whole block. Smaller sizes are tails with no whole block before them, whose
      // key block is vectorKey_ because the chain is still at the vector. Size 0 writes nothing.
      if (slot.Size == 8) {
        std::memcpy(staged + 8 * n, slot.Source, 8);
        index[n++] = i;
      } else {
        for (int k = 0; k < slot.Size; ++k) slot.Dest[k] = slot.Source[k] ^ key[k];
      }
    }
    from = i;
    if (n == 0) continue;
    stagedMost = std::max(stagedMost, n);
    CodeBlocks(staged, n, nullptr);
    for (int b = 0; b < n; ++b) {
      uint8_t* dest = values[index[b]].Dest;
      // A single block's plaintext is its decryption XOR the vector in both mode 0 and CBC.
      for (int k = 0; k < 8; ++k) dest[k] = staged[8 * b + k] ^ iv[k];
    }
  }
  explicit_bzero(staged, std::size_t(stagedMost) * 8);
}

// Decodes the blocks first, then encodes encodeToo. With a count of 0 only the encode runs, which
// DecodeWith and DecodeChained8 rely on.
void TEncrypt::CodeBlocks(uint8_t* blocks, int count, uint8_t* encodeToo) {
  const int bs = BlockSize();
  for (int b = 0; b < count; ++b) Decode(blocks + b * bs);
  if (encodeToo) Encode(encodeToo);
}

void XORBuffers(const void* a, const void* b, int size, void* dest) {
  auto pa = static_cast<const uint8_t*>(a);
  auto pb = static_cast<const uint8_t*>(b);
  auto pd = static_cast<uint8_t*>(dest);
  // Works byte by byte in increasing order, so dest may be a or b.
  for (int i = 0; i < size; ++i) pd[i] = pa[i] ^ pb[i];
}

}  // namespace quillo
