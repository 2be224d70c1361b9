// Host functions on the version resource of a PE file (platform/VersionResource.h). A file that is
// missing, not a PE file, or damaged anywhere on the way has no version information: the dotted
// version is then "0.0.0.0" and every string "".
#pragma once

#include <string>

namespace ostrel::hostlib {

std::string verGetDottedVersion(const std::string& fname);
std::string verGetProductVersion(const std::string& fname);
std::string verGetComments(const std::string& fname);
std::string verGetCompanyName(const std::string& fname);
std::string verGetFileDescription(const std::string& fname);
std::string verGetFileVersion(const std::string& fname);
std::string verGetInternalName(const std::string& fname);
std::string verGetLegalCopyright(const std::string& fname);
std::string verGetLegalTrademarks(const std::string& fname);
std::string verGetOriginalFilename(const std::string& fname);
std::string verGetPrivateBuild(const std::string& fname);
std::string verGetProductName(const std::string& fname);
std::string verGetSpecialBuild(const std::string& fname);

}  // namespace ostrel::hostlib
