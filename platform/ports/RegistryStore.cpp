/*
 * Keeps the registry in one text file and changes it in whole-file rounds: each changing call
 * loads the tree, edits it in memory and saves it back, so nothing is cached between calls. A
 * missing file reads as an empty tree. Save creates the parent folder and replaces the file
 * through an atomic write. DefaultRegistryFileName picks where the file lives, and Registry()
 * hands out whichever store was installed as the port.
 */
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/files/AtomicFileWrite.h"
#include "platform/ports/Registry.h"

namespace quillo {

TRegistryTree TFileRegistryStore::Load() const {
  std::string bytes;
  bool missing = false;
  if (!ReadWholeFile(fileName_, bytes, &missing)) {
    // A file that does not exist yet is an empty registry, not an error; any other read failure
    // raises.
    if (missing) return {};
    throw ERegistryException("Unable to read " + fileName_);
  }
  return TRegistryTree::Parse(bytes);
}

void TFileRegistryStore::Save(const TRegistryTree& tree) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(fileName_).parent_path();
  // A folder that cannot be created leaves its error in ec without raising, so the failure
  // surfaces as the write below failing.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  if (!WriteFileAtomically(fileName_, tree.Serialize()))
    throw ERegistryException("Unable to write " + fileName_);
}

void TFileRegistryStore::CreateKey(const std::string& path) {
  TRegistryTree tree = Load();
  // Returning early when the key already exists leaves the file untouched.
  if (tree.KeyExists(path)) return;
  tree.CreateKey(path);
  Save(tree);
}

bool TFileRegistryStore::DeleteKey(const std::string& path) {
  TRegistryTree tree = Load();
  // If nothing was removed there is nothing to save, and the file stays as it was.
  if (!tree.DeleteKey(path)) return false;
  Save(tree);
  return true;
}

void TFileRegistryStore::WriteValue(const std::string& path, const std::string& name,
                                    const TRegistryValue& value) {
  TRegistryTree tree = Load();
  tree.WriteValue(path, name, value);
  Save(tree);
}

bool TFileRegistryStore::DeleteValue(const std::string& path, const std::string& name) {
  TRegistryTree tree = Load();
  if (!tree.DeleteValue(path, name)) return false;
  Save(tree);
  return true;
}

std::string DefaultRegistryFileName() {
  std::filesystem::path base;
  // An unset or empty variable falls through to the next choice; with only HOME=/home/u set, the
  // result is /home/u/.config/quillo/registry.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return (base / "quillo" / "registry").string();
}

RegistryStore& Registry() {
  RegistryStore* store = InstalledPort<RegistryStore>();
  if (!store) throw std::logic_error("no registry store installed");
  return *store;
}

}  // namespace quillo
