/*
 * Reads version details from a file for scripts. Each function passes the name through versionOf,
 * which converts it to a native path and reads the file again on every call, so nothing is cached.
 * All but the dotted version then go through stringOf, which picks one named string.
 */
#include "ostrel/hostlib/VersionFunctions.h"

#include "ostrel/platform/Files.h"
#include "ostrel/platform/VersionResource.h"

namespace ostrel::hostlib {
namespace {

std::optional<platform::VersionInfo> versionOf(const std::string& fname) {
  return platform::readVersionInfoOfFile(platform::toNativePath(fname));
}

std::string stringOf(const std::string& fname, std::string_view name) {
  const std::optional<platform::VersionInfo> info = versionOf(fname);
  // A file without readable version information gives an empty string rather than an error.
  return info ? platform::versionString(*info, name) : std::string();
}

}  // namespace

// Hands over the optional itself, so dottedVersion also decides the result for a file without
// version information.
std::string verGetDottedVersion(const std::string& fname) { return platform::dottedVersion(versionOf(fname)); }
// The quoted names here and below are the standard string names of a Windows version resource and
// must keep this spelling.
std::string verGetProductVersion(const std::string& fname) { return stringOf(fname, "ProductVersion"); }
std::string verGetComments(const std::string& fname) { return stringOf(fname, "Comments"); }
std::string verGetCompanyName(const std::string& fname) { return stringOf(fname, "CompanyName"); }
std::string verGetFileDescription(const std::string& fname) { return stringOf(fname, "FileDescription"); }
std::string verGetFileVersion(const std::string& fname) { return stringOf(fname, "FileVersion"); }
std::string verGetInternalName(const std::string& fname) { return stringOf(fname, "InternalName"); }
std::string verGetLegalCopyright(const std::string& fname) { return stringOf(fname, "LegalCopyright"); }
std::string verGetLegalTrademarks(const std::string& fname) { return stringOf(fname, "LegalTrademarks"); }
std::string verGetOriginalFilename(const std::string& fname) { return stringOf(fname, "OriginalFilename"); }
std::string verGetPrivateBuild(const std::string& fname) { return stringOf(fname, "PrivateBuild"); }
std::string verGetProductName(const std::string& fname) { return stringOf(fname, "ProductName"); }
std::string verGetSpecialBuild(const std::string& fname) { return stringOf(fname, "SpecialBuild"); }

}  // namespace ostrel::hostlib
