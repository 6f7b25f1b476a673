// TRegistry: the open-key handle over a RegistryStore.
#include "platform/ports/Registry.h"

namespace quillo {
namespace {

// Marked noreturn so callers can use the value right after the check.
[[noreturn]] void InvalidType(const std::string& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}

}  // namespace

// Example: with Software\Quillo open, "Printers" gives Software\Quillo\Printers and "\Printers"
// gives Printers; with no key open, both name a key under the root.
std::string TRegistry::Resolve(std::string_view key) const {
  if (!key.empty() && key.front() == '\\') return NormalizeRegistryPath(key);
  if (current_.empty()) return NormalizeRegistryPath(key);
  return NormalizeRegistryPath(current_ + "\\" + std::string(key));
}

void TRegistry::CheckOpen() const {
  if (!open_) throw ERegistryException("No registry key is open");
}

bool TRegistry::OpenKey(std::string_view key, bool canCreate) {
  const std::string path = Resolve(key);
  if (!store_.KeyExists(path)) {
    if (!canCreate) return false;
    store_.CreateKey(path);
  }
  // current_ holds the normalized path, which every value call passes to the store.
  current_ = path;
  open_ = true;
  return true;
}

// Unlike the value calls, this needs no open key.
bool TRegistry::KeyExists(std::string_view key) { return store_.KeyExists(Resolve(key)); }

bool TRegistry::DeleteKey(std::string_view key) {
  const std::string path = Resolve(key);
  const bool deleted = store_.DeleteKey(path);
  // Closes the handle when the open key or one of its ancestors was removed; the added separator
  // keeps deleting Software\Q from closing Software\Quillo.
  if (deleted && open_ && (current_ == path || current_.starts_with(path + "\\"))) CloseKey();
  return deleted;
}

std::vector<std::string> TRegistry::GetKeyNames() {
  CheckOpen();
  return store_.SubKeyNames(current_);
}

std::vector<std::string> TRegistry::GetValueNames() {
  CheckOpen();
  return store_.ValueNames(current_);
}

// Goes through GetDataType, so it raises when no key is open.
bool TRegistry::ValueExists(const std::string& name) { return GetDataType(name).has_value(); }

std::optional<TRegDataType> TRegistry::GetDataType(const std::string& name) {
  CheckOpen();
  if (auto value = store_.ReadValue(current_, name)) return value->type;
  return std::nullopt;
}

std::string TRegistry::ReadString(const std::string& name) {
  CheckOpen();
  auto value = store_.ReadValue(current_, name);
  // A missing value reads as empty, whereas ReadInteger raises for one.
  if (!value) return {};
  if (value->type != TRegDataType::rdString) InvalidType(name);
  return value->text;
}

int32_t TRegistry::ReadInteger(const std::string& name) {
  CheckOpen();
  auto value = store_.ReadValue(current_, name);
  if (!value || value->type != TRegDataType::rdInteger) InvalidType(name);
  return value->integer;
}

void TRegistry::WriteString(const std::string& name, std::string_view value) {
  CheckOpen();
  // The store creates the key if it has vanished since OpenKey.
  store_.WriteValue(current_, name, TRegistryValue{TRegDataType::rdString, std::string(value), 0});
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  CheckOpen();
  store_.WriteValue(current_, name, TRegistryValue{TRegDataType::rdInteger, {}, value});
}

bool TRegistry::DeleteValue(const std::string& name) {
  CheckOpen();
  return store_.DeleteValue(current_, name);
}

}  // namespace quillo
