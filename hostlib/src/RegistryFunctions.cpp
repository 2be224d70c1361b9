/*
 * Lets scripts create, read, write and delete registry keys and values, and looks up system
 * folders. Each call opens the store anew and drops it on return, so no state is kept between
 * calls. Most work goes through openKey, which creates a missing key even for a read. A store or
 * key that cannot be opened shows in the return value, while a value of the wrong type throws a
 * ScriptError.
 */
#include "ostrel/hostlib/RegistryFunctions.h"

#include <memory>

#include "ostrel/hostlib/ScriptError.h"
#include "ostrel/platform/RegistryStore.h"
#include "ostrel/platform/ShellFolders.h"

namespace ostrel::hostlib {
namespace {

using platform::RegistryStore;
using platform::RegistryType;
using platform::RegistryValue;

// The error text is discarded, so callers learn of a failure only through nullptr.
std::unique_ptr<RegistryStore> openStore() {
  std::string error;
  return RegistryStore::open(error);
}

// The store with `key` opened as a registry object opens it: created when missing. nullptr when
// either cannot be done.
std::unique_ptr<RegistryStore> openKey(std::int32_t root, const std::string& key) {
  std::unique_ptr<RegistryStore> store = openStore();
  if (store && !store->createKey(root, key)) store.reset();
  return store;
}

// Being [[noreturn]], it lets callers use the value right after their type check.
[[noreturn]] void wrongType(const std::string& name) {
  throw ScriptError("Invalid registry data type: \"" + name + "\"");
}

bool isText(RegistryType type) { return type == RegistryType::String || type == RegistryType::ExpandString; }

}  // namespace

bool regCreateKey(std::int32_t root, const std::string& Key) { return openKey(root, Key) != nullptr; }

bool regDeleteKey(std::int32_t root, const std::string& Key) {
  // Uses openStore rather than openKey, which would first create the very key that is to be
  // deleted.
  std::unique_ptr<RegistryStore> store = openStore();
  return store && store->deleteKey(root, Key);
}

bool regDeleteValue(std::int32_t root, const std::string& Key, const std::string& Value) {
  std::unique_ptr<RegistryStore> store = openKey(root, Key);
  return store && store->deleteValue(root, Key, Value);
}

std::string regReadString(std::int32_t root, const std::string& Path, const std::string& value) {
  std::unique_ptr<RegistryStore> store = openKey(root, Path);
  if (!store) return {};
  const std::optional<RegistryValue> found = store->readValue(root, Path, value);
  // A missing value reads as empty text and only a value of another type throws, so a caller
  // cannot tell missing from empty.
  if (!found) return {};
  if (!isText(found->type)) wrongType(value);
  return found->data;
}

bool regWriteString(std::int32_t root, const std::string& Path, const std::string& value, const std::string& val) {
  std::unique_ptr<RegistryStore> store = openKey(root, Path);
  return store && store->writeValue(root, Path, value, RegistryValue{RegistryType::String, val, 0});
}

std::int32_t regReadInteger(std::int32_t root, const std::string& Path, const std::string& value) {
  std::unique_ptr<RegistryStore> store = openKey(root, Path);
  // -1 reports that the store or key could not be opened; a stored -1 looks the same.
  if (!store) return -1;
  const std::optional<RegistryValue> found = store->readValue(root, Path, value);
  // Unlike in regReadString, a missing value is treated like one of the wrong type and throws.
  if (!found || found->type != RegistryType::Integer) wrongType(value);
  return found->integer;
}

bool regWriteInteger(std::int32_t root, const std::string& Path, const std::string& value, std::int32_t val) {
  std::unique_ptr<RegistryStore> store = openKey(root, Path);
  return store && store->writeValue(root, Path, value, RegistryValue{RegistryType::Integer, {}, val});
}

// Gives the folder with a final separator, or an empty string when neither source knows the name.
// A text value in the store wins over the platform's own answer.
std::string strReturnSystemDir(const std::string& DirName) {
  std::string folder;
  // Read without creating the key: looking a folder up must not change the store.
  if (std::unique_ptr<RegistryStore> store = openStore(); store && store->keyExists(2, kShellFoldersKey))
    if (std::optional<RegistryValue> stored = store->readValue(2, kShellFoldersKey, DirName); stored && isText(stored->type))
      folder = stored->data;
  // Reached with an empty `folder` when the store or key is absent, or when the value is missing,
  // empty or not text.
  if (folder.empty()) folder = platform::shellFolder(DirName);
  if (folder.empty()) return {};
  return folder.back() == '/' || folder.back() == '\\' ? folder : folder + "/";
}

}  // namespace ostrel::hostlib
