#pragma once
// Compression and encryption of field data: pluggable algorithm classes
// registered under a name, and the two managers each open database owns,
// which select an algorithm by the name stored in the file and drive it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbengine/coding/EncryptBase.h"
#include "platform/files/Stream.h"

namespace quillo {

// What an owning database file offers the algorithms: the four progress
// reports it forwards to the database's events.
class TDataProcessOwner {
 public:
  virtual ~TDataProcessOwner() = default;
  virtual void CompressProgress(int percent) = 0;
  virtual void UncompressProgress(int percent) = 0;
  virtual void EncryptProgress(int percent) = 0;
  virtual void DecryptProgress(int percent) = 0;
};

using TDataProcessProgress = std::function<void(int percent)>;

// percent of done / total rounded to the nearest integer, halves to even;
// 0 when total is 0.
int ProgressPercent(int64_t done, int64_t total);

class TDataProcessAlgo {
 public:
  explicit TDataProcessAlgo(TDataProcessOwner* owner) : owner_(owner) {}
  virtual ~TDataProcessAlgo() = default;
  TDataProcessAlgo(const TDataProcessAlgo&) = delete;
  TDataProcessAlgo& operator=(const TDataProcessAlgo&) = delete;

  TDataProcessOwner* Owner() const { return owner_; }

  virtual void EncodeStream(TStream* source, TStream* dest, int64_t dataSize) = 0;
  virtual void DecodeStream(TStream* source, TStream* dest, int64_t dataSize) = 0;

  TDataProcessProgress OnEncodeProgress;
  TDataProcessProgress OnDecodeProgress;

 protected:
  void DoEncodeProgress(int percent) {
    if (OnEncodeProgress) OnEncodeProgress(percent);
  }
  void DoDecodeProgress(int percent) {
    if (OnDecodeProgress) OnDecodeProgress(percent);
  }

 private:
  TDataProcessOwner* owner_;
};

class TCompressAlgo : public TDataProcessAlgo {
 public:
  using TDataProcessAlgo::TDataProcessAlgo;
  virtual void SetLevel(int level) { (void)level; }
  virtual int GetLevel() const { return 1; }
};

class TEncryptAlgo : public TDataProcessAlgo {
 public:
  using TDataProcessAlgo::TDataProcessAlgo;
  virtual void SetMode(int mode) { (void)mode; }
  virtual int GetMode() const { return 0; }
  virtual void InitKey(std::string_view password) = 0;
  virtual void Done() {}
  virtual void EncodeBuffer(const void* source, void* dest, int size) = 0;
  virtual void DecodeBuffer(const void* source, void* dest, int size) = 0;
  // Decodes a coded slot holding a NUL-ended text: a cipher that decodes
  // front to back stops after the piece holding the first NUL and fills the
  // rest with NULs; the others decode the whole slot.
  virtual void DecodeText(const void* source, void* dest, int size) { DecodeBuffer(source, dest, size); }
  // Each slot as DecodeText (a text) or DecodeBuffer would, from the
  // initial vector; a block cipher decodes them side by side.
  virtual void DecodeSlots(const TEncrypt::TSlot* values, int count) {
    for (int i = 0; i < count; ++i) {
      if (values[i].Text)
        DecodeText(values[i].Source, values[i].Dest, values[i].Size);
      else
        DecodeBuffer(values[i].Source, values[i].Dest, values[i].Size);
      Done();
    }
  }

  void EncodeStream(TStream* source, TStream* dest, int64_t dataSize) override {
    CodeStream(source, dest, true, dataSize);
  }
  void DecodeStream(TStream* source, TStream* dest, int64_t dataSize) override {
    CodeStream(source, dest, false, dataSize);
  }

  // Codes dataSize bytes from source's position to dest's position in
  // 4096-byte pieces, chaining from piece to piece. No source: nothing to do;
  // no dest: source itself; a negative dataSize: all of source from its start.
  void CodeStream(TStream* source, TStream* dest, bool encode, int64_t dataSize);

  static constexpr int kPieceSize = 4096;
};

// Adapter from the data-processing frame to one of the block ciphers.
class TEncAlgo_Base : public TEncryptAlgo {
 public:
  using TEncryptAlgo::TEncryptAlgo;
  virtual TEncryptClass EncryptClass() const = 0;
  // The cipher object, made from EncryptClass on first use.
  TEncrypt& Cipher();

  void SetMode(int mode) override { Cipher().SetMode(mode); }
  int GetMode() const override { return cipher_ ? cipher_->Mode() : 0; }
  // The key from the password, the initial vector from the key.
  void InitKey(std::string_view password) override { Cipher().InitKey(password, nullptr); }
  void Done() override { Cipher().Done(); }
  void EncodeBuffer(const void* source, void* dest, int size) override {
    Cipher().EncodeBuffer(source, dest, size);
  }
  void DecodeBuffer(const void* source, void* dest, int size) override {
    Cipher().DecodeBuffer(source, dest, size);
  }
  void DecodeText(const void* source, void* dest, int size) override;
  void DecodeSlots(const TEncrypt::TSlot* values, int count) override { Cipher().DecodeSlots(values, count); }

 private:
  std::unique_ptr<TEncrypt> cipher_;
};

class TEncAlgo_Blowfish : public TEncAlgo_Base {
 public:
  using TEncAlgo_Base::TEncAlgo_Base;
  TEncryptClass EncryptClass() const override;
};

class TEncAlgo_Twofish : public TEncAlgo_Base {
 public:
  using TEncAlgo_Base::TEncAlgo_Base;
  TEncryptClass EncryptClass() const override;
};

class TEncAlgo_Gost : public TEncAlgo_Base {
 public:
  using TEncAlgo_Base::TEncAlgo_Base;
  TEncryptClass EncryptClass() const override;
};

// Algorithm classes as values: each makes a fresh object for an owner.
using TCompressAlgoClass = std::unique_ptr<TCompressAlgo> (*)(TDataProcessOwner*);
using TEncryptAlgoClass = std::unique_ptr<TEncryptAlgo> (*)(TDataProcessOwner*);

template <class A>
std::unique_ptr<TCompressAlgo> NewCompressAlgo(TDataProcessOwner* owner) {
  return std::make_unique<A>(owner);
}
template <class A>
std::unique_ptr<TEncryptAlgo> NewEncryptAlgo(TDataProcessOwner* owner) {
  return std::make_unique<A>(owner);
}

// Engine-wide registries. "ZLIB", "Blowfish", "Twofish" and "Gost" are
// registered before the first use. Registering a class already listed only
// renames it. Lookups ignore case and answer -1 for an unknown name.
void RegisterCompressClass(TCompressAlgoClass cls, std::string_view name);
void RegisterEncryptClass(TEncryptAlgoClass cls, std::string_view name);
int FindCompressClass(std::string_view name);
int FindEncryptClass(std::string_view name);
TCompressAlgoClass CompressClassAt(int index);
TEncryptAlgoClass EncryptClassAt(int index);
std::vector<std::string> CompressClassNames();
std::vector<std::string> EncryptClassNames();

class TDataProcessMgr {
 public:
  explicit TDataProcessMgr(TDataProcessOwner* owner) : owner_(owner) {}
  virtual ~TDataProcessMgr() = default;
  TDataProcessMgr(const TDataProcessMgr&) = delete;
  TDataProcessMgr& operator=(const TDataProcessMgr&) = delete;

  TDataProcessOwner* Owner() const { return owner_; }
  // The selected algorithm, or null.
  TDataProcessAlgo* Algo() const { return algo_.get(); }

  virtual int FindAlgo(std::string_view name) {
    (void)name;
    return -1;
  }
  virtual void SetAlgoName(std::string_view name) = 0;
  // Pass the call to the selected algorithm; "General error" when none is.
  virtual void EncodeStream(TStream* source, TStream* dest, int64_t dataSize);
  virtual void DecodeStream(TStream* source, TStream* dest, int64_t dataSize);

 protected:
  TDataProcessAlgo& Selected() const;

  std::unique_ptr<TDataProcessAlgo> algo_;
  // The registry class the selected algorithm was made from.
  const void* algoClass_ = nullptr;

 private:
  TDataProcessOwner* owner_;
};

class TCompressMgr : public TDataProcessMgr {
 public:
  using TDataProcessMgr::TDataProcessMgr;
  // Registry place of name; "Compression algorithm module '%s' not found".
  int FindAlgo(std::string_view name) override;
  void SetAlgoName(std::string_view name) override;
  TCompressAlgo* CompressAlgo() const { return static_cast<TCompressAlgo*>(Algo()); }
};

class TEncryptMgr : public TDataProcessMgr {
 public:
  using TDataProcessMgr::TDataProcessMgr;
  // Registry place of name; "Encryption algorithm module '%s' not found".
  int FindAlgo(std::string_view name) override;
  void SetAlgoName(std::string_view name) override;
  TEncryptAlgo* EncryptAlgo() const { return static_cast<TEncryptAlgo*>(Algo()); }

  // Each of these restarts the chaining afterwards, so every value and every
  // stream is coded from the initial vector.
  void EncodeStream(TStream* source, TStream* dest, int64_t dataSize) override;
  void DecodeStream(TStream* source, TStream* dest, int64_t dataSize) override;
  virtual void EncodeBuffer(const void* source, void* dest, int size);
  virtual void DecodeBuffer(const void* source, void* dest, int size);
  // A slot holding a NUL-ended text: decoded up to the text's end, NULs after.
  void DecodeText(const void* source, void* dest, int size);
  // A record's values, each as DecodeText or DecodeBuffer would (TEncrypt::TSlot).
  void DecodeSlots(const TEncrypt::TSlot* values, int count);

  void SetMode(int mode);
  void InitKey(std::string_view password);
  void Done();

 private:
  TEncryptAlgo& Cipher() const { return static_cast<TEncryptAlgo&>(Selected()); }
};

// One-shot coding of a buffer in place with a named cipher, mode and password
// (UTF-8; the key is made from its GBK bytes, as everywhere).
void EncryptBuffer(void* buffer, int size, std::string_view algoName, int mode,
                   std::string_view password);
void DecryptBuffer(void* buffer, int size, std::string_view algoName, int mode,
                   std::string_view password);

}  // namespace quillo
