// Script sources as ostrel-tool reads and writes them: a script file (INI text whose numbered
// "Script" section holds the lines, any file ending in ".ostr") or a plain source file.
#pragma once

#include <string>
#include <vector>

namespace ostrel::tool {

// The lines of `path`: the "Script" section of a script file, or a plain file's lines (split at
// CR LF, LF or CR). False with `error` set when the file cannot be read.
bool readScriptLines(const std::string& path, std::vector<std::string>& lines, std::string& error);

// The same lines as one text, each line followed by LF (as the compiler reads them), read without
// keeping the lines. False with `error` set when the file cannot be read.
bool readScriptText(const std::string& path, std::string& text, std::string& error);

// Writes `lines` as the "Script" section of the script file `path` (other sections of an existing
// file are kept). False with `error` set on failure.
bool writeScriptFile(const std::string& path, const std::vector<std::string>& lines, std::string& error);

// Writes `lines` as a plain source file, each line followed by LF.
bool writePlainFile(const std::string& path, const std::vector<std::string>& lines, std::string& error);

// True when both paths name one existing file (same device and inode).
bool sameFile(const std::string& a, const std::string& b);

}  // namespace ostrel::tool
