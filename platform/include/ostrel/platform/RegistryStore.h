// The registry: a per-user store of keys and typed values, kept in one SQLite database.
//
// The database is $OSTREL_REGISTRY when that is set (tests point it at a temporary file), else
// $XDG_CONFIG_HOME/ostrel/registry.db (~/.config/ostrel/registry.db); its folder is created
// private (0700) when missing. Five roots (0 classes root, 1 local machine, 2 current user,
// 3 users, 4 current config) each hold a tree of keys. A key path is its names separated by "\";
// empty names are skipped, so "a\\b\" is "a\b". Key and value names compare without
// regard to ASCII case and keep the case they were created with. A key exists until deleted,
// also when it holds nothing. Every change is one transaction, and the database runs in WAL mode
// with a busy timeout, so two runtimes writing at once both get their changes in.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::platform {

enum class RegistryType : int { String = 1, ExpandString = 2, Binary = 3, Integer = 4 };

struct RegistryValue {
  RegistryType type = RegistryType::String;
  std::string data;        // text, or the bytes of a binary value
  std::int32_t integer = 0;
};

class RegistryStore {
public:
  // Opens (creating when missing) the user's database; nullptr with `error` set on failure.
  static std::unique_ptr<RegistryStore> open(std::string& error);
  // The same for an explicit database file.
  static std::unique_ptr<RegistryStore> openFile(const std::string& path, std::string& error);
  // The database file of this user, as described above ("" when no home folder can be found).
  static std::string defaultPath();

  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // A root number outside 0..4 means the current user (2).
  static int normalRoot(int root);

  bool keyExists(int root, std::string_view key);
  // Creates the key and every missing parent; true when it exists afterwards.
  bool createKey(int root, std::string_view key);
  // Deletes a key with its values; false for a missing key, the root itself, or a key that has
  // sub-keys (nothing is deleted then).
  bool deleteKey(int root, std::string_view key);

  std::optional<RegistryValue> readValue(int root, std::string_view key, std::string_view name);
  // Writes a value into an existing key; false when the key does not exist or the write fails.
  bool writeValue(int root, std::string_view key, std::string_view name, const RegistryValue& value);
  // Deletes one value; false when the key or the value does not exist.
  bool deleteValue(int root, std::string_view key, std::string_view name);

private:
  struct Database;
  explicit RegistryStore(std::unique_ptr<Database> db);
  std::unique_ptr<Database> db_;
};

}  // namespace ostrel::platform
