#pragma once
// The registry as a key/value store. Keys are paths under the current user's
// root ("Software\Quillo\ReportSettings\顺丰"), compared without regard to
// ASCII case; each key holds named text and integer values that keep their
// type. RegistryStore is the port: TFileRegistryStore keeps the tree in one
// per-user file (every write replaces the file atomically), and
// TMemoryRegistryStore serves tests. TRegistry is the handle code uses, in
// the platform's shape: open a key, read and write its values.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ports/PortSlot.h"

namespace quillo {

// A value of the wrong type, a missing integer, a store that cannot be written.
class ERegistryException : public std::runtime_error {
 public:
  explicit ERegistryException(const std::string& message) : std::runtime_error(message) {}
};

enum class TRegDataType { rdString, rdInteger };

struct TRegistryValue {
  TRegDataType type = TRegDataType::rdString;
  std::string text;      // rdString
  int32_t integer = 0;   // rdInteger
  bool operator==(const TRegistryValue&) const = default;
};

// Key paths: "\" separated; leading, trailing and doubled separators are ignored.
std::string NormalizeRegistryPath(std::string_view path);

class RegistryStore {
 public:
  virtual ~RegistryStore() = default;

  virtual bool KeyExists(const std::string& path) = 0;
  // Creates the key and every key above it; an existing key is kept.
  virtual void CreateKey(const std::string& path) = 0;
  // Removes the key with its values and subkeys; false when it was missing.
  virtual bool DeleteKey(const std::string& path) = 0;
  // Names of the direct subkeys / of the values, in the order they were created.
  virtual std::vector<std::string> SubKeyNames(const std::string& path) = 0;
  virtual std::vector<std::string> ValueNames(const std::string& path) = 0;
  virtual std::optional<TRegistryValue> ReadValue(const std::string& path, const std::string& name) = 0;
  // Creates the key when missing.
  virtual void WriteValue(const std::string& path, const std::string& name, const TRegistryValue& value) = 0;
  virtual bool DeleteValue(const std::string& path, const std::string& name) = 0;
};

// The tree itself; the in-memory store, and what the file store reads and writes.
class TRegistryTree {
 public:
  struct Key {
    std::string path;  // as first created
    std::vector<std::pair<std::string, TRegistryValue>> values;
  };

  bool KeyExists(const std::string& path) const;
  void CreateKey(const std::string& path);
  bool DeleteKey(const std::string& path);
  std::vector<std::string> SubKeyNames(const std::string& path) const;
  std::vector<std::string> ValueNames(const std::string& path) const;
  std::optional<TRegistryValue> ReadValue(const std::string& path, const std::string& name) const;
  void WriteValue(const std::string& path, const std::string& name, const TRegistryValue& value);
  bool DeleteValue(const std::string& path, const std::string& name);

  // The file form: UTF-8 lines, one "[path]" line per key followed by its
  // values as "name"="text" or "name"=dword:0000000a. Text that does not
  // parse raises ERegistryException.
  std::string Serialize() const;
  static TRegistryTree Parse(std::string_view text);

 private:
  Key* Find(const std::string& path);
  const Key* Find(const std::string& path) const;
  // Keys by their case-folded path, in creation order.
  std::vector<std::pair<std::string, Key>> keys_;
};

class TMemoryRegistryStore : public RegistryStore {
 public:
  bool KeyExists(const std::string& path) override { return tree_.KeyExists(path); }
  void CreateKey(const std::string& path) override { tree_.CreateKey(path); }
  bool DeleteKey(const std::string& path) override { return tree_.DeleteKey(path); }
  std::vector<std::string> SubKeyNames(const std::string& path) override { return tree_.SubKeyNames(path); }
  std::vector<std::string> ValueNames(const std::string& path) override { return tree_.ValueNames(path); }
  std::optional<TRegistryValue> ReadValue(const std::string& path, const std::string& name) override {
    return tree_.ReadValue(path, name);
  }
  void WriteValue(const std::string& path, const std::string& name, const TRegistryValue& value) override {
    tree_.WriteValue(path, name, value);
  }
  bool DeleteValue(const std::string& path, const std::string& name) override {
    return tree_.DeleteValue(path, name);
  }

 private:
  TRegistryTree tree_;
};

// One file holds the whole tree. Every call reads the file; every change
// writes it anew (temporary file, flush, rename). A missing file is an empty
// tree; a damaged one raises on every call rather than being overwritten.
class TFileRegistryStore : public RegistryStore {
 public:
  explicit TFileRegistryStore(std::string fileName) : fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }

  bool KeyExists(const std::string& path) override { return Load().KeyExists(path); }
  void CreateKey(const std::string& path) override;
  bool DeleteKey(const std::string& path) override;
  std::vector<std::string> SubKeyNames(const std::string& path) override { return Load().SubKeyNames(path); }
  std::vector<std::string> ValueNames(const std::string& path) override { return Load().ValueNames(path); }
  std::optional<TRegistryValue> ReadValue(const std::string& path, const std::string& name) override {
    return Load().ReadValue(path, name);
  }
  void WriteValue(const std::string& path, const std::string& name, const TRegistryValue& value) override;
  bool DeleteValue(const std::string& path, const std::string& name) override;

 private:
  TRegistryTree Load() const;
  void Save(const TRegistryTree& tree);
  std::string fileName_;
};

// The per-user registry file: $XDG_CONFIG_HOME/quillo/registry, else
// $HOME/.config/quillo/registry.
std::string DefaultRegistryFileName();

// The installed store (InstallPort<RegistryStore>; the program installs a
// TFileRegistryStore on DefaultRegistryFileName()). Using it with none
// installed raises std::logic_error.
RegistryStore& Registry();
using ScopedRegistryStore = ScopedPort<RegistryStore>;

// A handle on one open key, as the platform's registry class offers it.
class TRegistry {
 public:
  explicit TRegistry(RegistryStore& store) : store_(store) {}
  TRegistry() : store_(Registry()) {}

  // A key starting with "\" is taken from the root, others below the open key.
  // False when the key is missing and canCreate is false.
  bool OpenKey(std::string_view key, bool canCreate);
  void CloseKey() { current_.clear(); open_ = false; }
  const std::string& CurrentPath() const { return current_; }
  bool KeyExists(std::string_view key);
  bool DeleteKey(std::string_view key);

  std::vector<std::string> GetKeyNames();
  std::vector<std::string> GetValueNames();
  bool ValueExists(const std::string& name);
  std::optional<TRegDataType> GetDataType(const std::string& name);

  // A missing text value reads as ""; an integer value raises "Invalid data type for 'x'".
  std::string ReadString(const std::string& name);
  // A missing value or a text value raises "Invalid data type for 'x'".
  int32_t ReadInteger(const std::string& name);
  void WriteString(const std::string& name, std::string_view value);
  void WriteInteger(const std::string& name, int32_t value);
  bool DeleteValue(const std::string& name);

 private:
  std::string Resolve(std::string_view key) const;
  void CheckOpen() const;

  RegistryStore& store_;
  std::string current_;
  bool open_ = false;
};

}  // namespace quillo
