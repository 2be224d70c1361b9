// Host functions on the registry store (platform/RegistryStore.h) and the shell folders.
//
// Root numbers: 0 classes root, 1 local machine, 2 current user, 3 users, 4 current config; any
// other number means the current user. "Opening" a key creates it (with its parents) when it is
// missing, so reading from a missing key creates it. When the store cannot be opened or the key
// cannot be made, each function gives its failure value.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::hostlib {

bool regCreateKey(std::int32_t root, const std::string& Key);
// False for a missing key and for a key with sub-keys (then nothing is deleted).
bool regDeleteKey(std::int32_t root, const std::string& Key);
// Opens Key; deletes only its value Value; false when Key cannot be opened or has no such value.
bool regDeleteValue(std::int32_t root, const std::string& Key, const std::string& Value);
// Opens Path; the string value, "" when missing; "" when Path cannot be opened. A value of
// another type raises ScriptError "Invalid registry data type: "<value>"".
std::string regReadString(std::int32_t root, const std::string& Path, const std::string& value);
bool regWriteString(std::int32_t root, const std::string& Path, const std::string& value, const std::string& val);
// Opens Path; the integer value; -1 when Path cannot be opened. A missing value or one of another
// type raises ScriptError "Invalid registry data type: "<value>"".
std::int32_t regReadInteger(std::int32_t root, const std::string& Path, const std::string& value);
bool regWriteInteger(std::int32_t root, const std::string& Path, const std::string& value, std::int32_t val);

// The key of the per-user shell folders under the current user.
inline constexpr const char* kShellFoldersKey = "software\\microsoft\\windows\\currentversion\\explorer\\Shell Folders";

// A shell folder ("AppData", "Desktop", ...) ending with "/": the string value of that name under
// kShellFoldersKey when the store has one, else the XDG folder of ShellFolders.h; "" for a name
// that is neither (never "/", which would make paths on the file-system root).
std::string strReturnSystemDir(const std::string& DirName);

}  // namespace ostrel::hostlib
