/*
 * Holds the shared coding machinery: a rounding progress percentage, the piecewise cipher loop
 * over streams, text decoding that stops at the first zero byte, name registries of compression
 * and cipher factories, and the managers that pick an algorithm by name and pass calls to it. A
 * manager keeps one algorithm object and the factory that made it, and choosing the same name
 * again keeps that object. Each encode, decode, text or slot call through TEncryptMgr ends with
 * Done on the algorithm, also when it throws.
 */
#include "dbengine/coding/DataProcess.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "dbengine/coding/Compress_Zlib.h"
#include "dbengine/coding/Enc_Blowfish.h"
#include "dbengine/coding/Enc_Gost.h"
#include "dbengine/coding/Enc_Twofish.h"
#include "platform/files/DatabaseError.h"

namespace quillo {

// Rounds done/total to a whole percent, with exact halves going to the even neighbour; a zero
// total gives 0. For 1 of 8, 100/8 is 12 remainder 4, r2 is 8, equal to total, and 12 is even, so
// 12; for 3 of 8, 300/8 is 37 remainder 4 and 37 is odd, so 38.
int ProgressPercent(int64_t done, int64_t total) {
  if (total == 0) return 0;
  // Integer arithmetic so halves go to the even neighbour exactly.
  const int64_t scaled = done * 100;
  int64_t q = scaled / total;
  const int64_t r2 = 2 * (scaled % total);
  if (r2 > total || (r2 == total && (q & 1))) ++q;
  return static_cast<int>(q);
}

// ---- cipher streams ----

void TEncryptAlgo::CodeStream(TStream* source, TStream* dest, bool encode, int64_t dataSize) {
  if (!source) return;
  // With no dest the stream is coded in place.
  if (!dest) dest = source;
  // A negative dataSize means the whole stream from its start.
  if (dataSize < 0) {
    source->SetPosition(0);
    dataSize = source->Size();
  }
  auto report = [&](int percent) {
    if (encode)
      DoEncodeProgress(percent);
    else
      DoDecodeProgress(percent);
  };
  report(0);
  uint8_t piece[kPieceSize];
  // Source and dest positions are tracked apart and restored before each read and write because
  // dest may be source; each piece is then written back over the bytes it came from.
  int64_t destPos = dest->Position();
  int64_t sourcePos = source->Position();
  int64_t remaining = dataSize;
  int64_t done = 0;
  // Only the bytes that held data are wiped: most calls code a few bytes.
  struct WipeOnExit {
    uint8_t* p;
    int used = 0;
    ~WipeOnExit() {
      // The volatile pointer keeps the zeroing from being dropped as stores to a buffer that is
      // never read again.
      volatile uint8_t* v = p;
      for (int i = 0; i < used; ++i) v[i] = 0;
    }
  } wipe{piece};
  while (remaining > 0) {
    source->SetPosition(sourcePos);
    const int n = static_cast<int>(source->Read(piece, std::min<int64_t>(remaining, kPieceSize)));
    sourcePos = source->Position();
    // A short or failed read ends the loop early, so fewer than dataSize bytes may be coded with
    // no error.
    if (n <= 0) break;
    wipe.used = std::max(wipe.used, n);
    if (encode)
      EncodeBuffer(piece, piece, n);
    else
      DecodeBuffer(piece, piece, n);
    dest->SetPosition(destPos);
    dest->WriteBuffer(piece, n);
    destPos = dest->Position();
    done += n;
    report(ProgressPercent(done, dataSize));
    remaining -= n;
  }
  // Progress returns to 0 when the loop ends, also after reaching 100.
  report(0);
}

// Every mode decodes front to back and carries its chaining on from one call
// to the next, so pieces of whole blocks give the bytes one call over the
// whole slot would up to the text's end; only the last piece may end inside
// a block. The bytes after the end come back as 0.
void TEncAlgo_Base::DecodeText(const void* source, void* dest, int size) {
  constexpr int kPieceBytes = 32;  // most texts end in the first piece
  TEncrypt& cipher = Cipher();
  const int block = std::max(cipher.BlockSize(), 1);
  // With an 8-byte block a piece is 32 bytes; with a 64-byte block 32/64 is 0, raised to 1, so a
  // piece is one 64-byte block.
  const int piece = std::max(kPieceBytes / block, 1) * block;
  auto s = static_cast<const uint8_t*>(source);
  auto d = static_cast<uint8_t*>(dest);
  for (int done = 0; done < size;) {
    const int n = std::min(piece, size - done);
    cipher.DecodeBuffer(s + done, d + done, n);
    // Everything after the text's end reads as 0, whatever the piece size.
    if (auto* end = static_cast<uint8_t*>(std::memchr(d + done, 0, std::size_t(n)))) {
      // Clearing from the first zero byte up to size also covers the pieces never decoded; a text
      // with no zero byte is decoded in full.
      std::memset(end, 0, std::size_t(d + size - end));
      return;
    }
    done += n;
  }
}

TEncrypt& TEncAlgo_Base::Cipher() {
  // Made by the algorithm's factory on first use, then the same object serves every later call.
  if (!cipher_) cipher_ = EncryptClass()();
  return *cipher_;
}

TEncryptClass TEncAlgo_Blowfish::EncryptClass() const { return &NewEncrypt<TEnc_Blowfish>; }
TEncryptClass TEncAlgo_Twofish::EncryptClass() const { return &NewEncrypt<TEnc_Twofish>; }
TEncryptClass TEncAlgo_Gost::EncryptClass() const { return &NewEncrypt<TEnc_Gost>; }

// ---- registries ----

namespace {

// Only A to Z are folded, so "zlib" finds "ZLIB" while other bytes must match exactly.
bool SameNameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

template <class Class>
class Registry {
 public:
  // Registering a factory already present renames it in place, so indices stay stable; two
  // factories may still share a name, and Find returns the first.
  void Register(Class cls, std::string_view name) {
    std::lock_guard lock(mutex_);
    for (auto& item : items_)
      if (item.second == cls) {
        item.first = std::string(name);
        return;
      }
    items_.emplace_back(std::string(name), cls);
  }
  int Find(std::string_view name) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < items_.size(); ++i)
      if (SameNameNoCase(items_[i].first, name)) return static_cast<int>(i);
    return -1;
  }
  Class At(int index) {
    std::lock_guard lock(mutex_);
    // An index out of range, such as -1 from a failed Find, gives nullptr.
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) return nullptr;
    return items_[static_cast<std::size_t>(index)].second;
  }
  std::vector<std::string> Names() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (auto& item : items_) names.push_back(item.first);
    return names;
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<std::string, Class>> items_;
};

Registry<TCompressAlgoClass>& CompressRegistry() {
  // Built on the first call under the language's thread-safe static initialisation, so ZLIB is
  // present, at index 0, before any caller registers its own.
  static Registry<TCompressAlgoClass>* registry = [] {
    static Registry<TCompressAlgoClass> r;
    r.Register(&NewCompressAlgo<TCompAlgo_Zlib>, "ZLIB");
    return &r;
  }();
  return *registry;
}

Registry<TEncryptAlgoClass>& EncryptRegistry() {
  static Registry<TEncryptAlgoClass>* registry = [] {
    // At first use Blowfish, Twofish and Gost take indices 0, 1 and 2.
    static Registry<TEncryptAlgoClass> r;
    r.Register(&NewEncryptAlgo<TEncAlgo_Blowfish>, "Blowfish");
    r.Register(&NewEncryptAlgo<TEncAlgo_Twofish>, "Twofish");
    r.Register(&NewEncryptAlgo<TEncAlgo_Gost>, "Gost");
    return &r;
  }();
  return *registry;
}

}  // namespace

void RegisterCompressClass(TCompressAlgoClass cls, std::string_view name) {
  CompressRegistry().Register(cls, name);
}
void RegisterEncryptClass(TEncryptAlgoClass cls, std::string_view name) {
  EncryptRegistry().Register(cls, name);
}
int FindCompressClass(std::string_view name) { return CompressRegistry().Find(name); }
int FindEncryptClass(std::string_view name) { return EncryptRegistry().Find(name); }
TCompressAlgoClass CompressClassAt(int index) { return CompressRegistry().At(index); }
TEncryptAlgoClass EncryptClassAt(int index) { return EncryptRegistry().At(index); }
std::vector<std::string> CompressClassNames() { return CompressRegistry().Names(); }
std::vector<std::string> EncryptClassNames() { return EncryptRegistry().Names(); }

// ---- managers ----

TDataProcessAlgo& TDataProcessMgr::Selected() const {
  // Raises a database error when no algorithm has been chosen yet.
  if (!algo_) DatabaseError("General error");
  return *algo_;
}

void TDataProcessMgr::EncodeStream(TStream* source, TStream* dest, int64_t dataSize) {
  Selected().EncodeStream(source, dest, dataSize);
}

void TDataProcessMgr::DecodeStream(TStream* source, TStream* dest, int64_t dataSize) {
  Selected().DecodeStream(source, dest, dataSize);
}

int TCompressMgr::FindAlgo(std::string_view name) {
  int index = FindCompressClass(name);
  if (index < 0)
    DatabaseError("Compression algorithm module '" + std::string(name) + "' not found");
  return index;
}

void TCompressMgr::SetAlgoName(std::string_view name) {
  // FindAlgo raises on an unknown name, and entries are never removed, so the index is valid and
  // cls is not null.
  TCompressAlgoClass cls = CompressClassAt(FindAlgo(name));
  if (algo_ && algoClass_ == reinterpret_cast<const void*>(cls)) return;
  algo_.reset();
  // The old object is freed and the class cleared before the factory runs, so if it throws the
  // manager holds no algorithm rather than a mismatched pair.
  algoClass_ = nullptr;
  std::unique_ptr<TCompressAlgo> algo = cls(Owner());
  // Progress reaches the owner only when there is one; otherwise the hooks stay as the factory
  // left them.
  if (TDataProcessOwner* owner = Owner()) {
    algo->OnEncodeProgress = [owner](int percent) { owner->CompressProgress(percent); };
    algo->OnDecodeProgress = [owner](int percent) { owner->UncompressProgress(percent); };
  }
  algo_ = std::move(algo);
  algoClass_ = reinterpret_cast<const void*>(cls);
}

int TEncryptMgr::FindAlgo(std::string_view name) {
  int index = FindEncryptClass(name);
  if (index < 0)
    DatabaseError("Encryption algorithm module '" + std::string(name) + "' not found");
  return index;
}

void TEncryptMgr::SetAlgoName(std::string_view name) {
  TEncryptAlgoClass cls = EncryptClassAt(FindAlgo(name));
  // As with compression, choosing the class in use keeps the object and whatever state it holds.
  if (algo_ && algoClass_ == reinterpret_cast<const void*>(cls)) return;
  algo_.reset();
  algoClass_ = nullptr;
  std::unique_ptr<TEncryptAlgo> algo = cls(Owner());
  if (TDataProcessOwner* owner = Owner()) {
    algo->OnEncodeProgress = [owner](int percent) { owner->EncryptProgress(percent); };
    algo->OnDecodeProgress = [owner](int percent) { owner->DecryptProgress(percent); };
  }
  algo_ = std::move(algo);
  algoClass_ = reinterpret_cast<const void*>(cls);
}

namespace {
// Restarts the cipher's chaining when the coding call ends, also by an error,
// so no value ever continues from another.
struct DoneOnExit {
  TEncryptAlgo& algo;
  ~DoneOnExit() {
    // Errors from Done are swallowed, since a destructor throwing during unwinding would end the
    // program.
    try {
      algo.Done();
    } catch (...) {
    }
  }
};
}  // namespace

void TEncryptMgr::EncodeStream(TStream* source, TStream* dest, int64_t dataSize) {
  TEncryptAlgo& algo = Cipher();
  DoneOnExit done{algo};
  algo.EncodeStream(source, dest, dataSize);
}

void TEncryptMgr::DecodeStream(TStream* source, TStream* dest, int64_t dataSize) {
  TEncryptAlgo& algo = Cipher();
  DoneOnExit done{algo};
  algo.DecodeStream(source, dest, dataSize);
}

void TEncryptMgr::EncodeBuffer(const void* source, void* dest, int size) {
  TEncryptAlgo& algo = Cipher();
  DoneOnExit done{algo};
  algo.EncodeBuffer(source, dest, size);
}

void TEncryptMgr::DecodeBuffer(const void* source, void* dest, int size) {
  TEncryptAlgo& algo = Cipher();
  DoneOnExit done{algo};
  algo.DecodeBuffer(source, dest, size);
}

void TEncryptMgr::DecodeText(const void* source, void* dest, int size) {
  TEncryptAlgo& algo = Cipher();
  DoneOnExit done{algo};
  algo.DecodeText(source, dest, size);
}

void TEncryptMgr::DecodeSlots(const TEncrypt::TSlot* values, int count) {
  TEncryptAlgo& algo = Cipher();
  DoneOnExit done{algo};
  algo.DecodeSlots(values, count);
}

// Mode, key and Done go straight to the cipher, without the restart of DoneOnExit.
void TEncryptMgr::SetMode(int mode) { Cipher().SetMode(mode); }
void TEncryptMgr::InitKey(std::string_view password) { Cipher().InitKey(password); }
void TEncryptMgr::Done() { Cipher().Done(); }

namespace {
void CodeBuffer(bool encode, void* buffer, int size, std::string_view algoName, int mode,
                std::string_view password) {
  // An ownerless manager, so no progress is reported; it and its algorithm are discarded on
  // return, and the buffer is coded in place.
  TEncryptMgr mgr(nullptr);
  // The algorithm is chosen first because mode and key are set on it.
  mgr.SetAlgoName(algoName);
  mgr.SetMode(mode);
  mgr.InitKey(password);
  if (encode)
    mgr.EncodeBuffer(buffer, buffer, size);
  else
    mgr.DecodeBuffer(buffer, buffer, size);
}
}  // namespace

void EncryptBuffer(void* buffer, int size, std::string_view algoName, int mode,
                   std::string_view password) {
  CodeBuffer(true, buffer, size, algoName, mode, password);
}

void DecryptBuffer(void* buffer, int size, std::string_view algoName, int mode,
                   std::string_view password) {
  CodeBuffer(false, buffer, size, algoName, mode, password);
}

}  // namespace quillo
