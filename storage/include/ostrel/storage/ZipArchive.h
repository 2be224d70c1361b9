// Host functions on ZIP archives (deflate), which keep every file they write inside the folder
// they were asked to write to.
//
// Entry names are made safe in both directions. When an archive is created, each name is the
// file's path relative to the base folder with "\" turned into "/", and without any leading "/",
// drive letter, "." or ".." component. When one is extracted, "\" counts as "/", and an archive
// holding any name that is absolute, starts with a drive letter or has a ".." component is
// refused as a whole before anything is written. Extraction never creates a symbolic link (an
// entry stored as a link becomes a plain file holding the link's text) and never writes through
// one: a folder on the way that is a link is an error, and a link standing where a file goes is
// replaced, not followed. Each extracted file is written beside its place and put there only when
// complete, and gets its stored modification time.
//
// Failures raise FileError with the archive library's message; the list parameter is the
// script's `var lst : TStringList`.
#pragma once

#include <string>

#include "ostrel/ui/Strings.h"

namespace ostrel::storage {

// Makes ZipPath the current directory (failure is ignored) and writes the archive Zipfile
// (replaced whole) holding the files named in lst, each under its safe relative name (above).
// Items that do not exist or are read-only are left out. Raises FileError when lst is nil or the
// archive cannot be written.
void fileZipList(const std::string& Zipfile, const std::string& ZipPath, ui::TStringList*& lst);
// Extracts every entry, with its folders, into the folder of zipFile, which becomes the current
// directory; existing files are replaced. Nothing when zipFile does not exist.
void fileUnzipAll(const std::string& zipFile);
// Extracts every entry into OutDir (created with its missing parents). Nothing when zipFile does
// not exist.
void fileUnzipAllToPath(const std::string& zipFile, const std::string& OutDir);

}  // namespace ostrel::storage
