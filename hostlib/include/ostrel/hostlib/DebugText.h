// The script's debug text: one process-wide text that the debug functions append to and
// debugSave writes out. It is empty at start; the host empties it after each compile.
//
// Format: entries separated by LF, every entry preceded by one, so a non-empty text starts with LF.
// Only the script's thread (the one thread of the runtime) touches it.
#pragma once

#include <string>
#include <vector>

namespace ostrel::hostlib {

// Appends LF + lne.
void debugWrite(const std::string& lne);
inline void WriteLn(const std::string& lne) { debugWrite(lne); }
// Appends LF + DateTimeToStr(now) + " : " + lne.
void debugLog(const std::string& lne);
// Writes the debug text to fname as lines (split at LF, CR LF or a lone CR), each followed by
// CR LF, so the file starts with an empty line; an existing file is replaced. Raises ScriptError
// when the file cannot be written.
void debugSave(const std::string& fname);

// The text as it stands.
const std::string& debugBuffer();
// Its entries in order (the text split at the LF before each); none when it is empty.
std::vector<std::string> debugEntries();
// Empties it (the host calls this after each compile).
void clearDebugBuffer();

}  // namespace ostrel::hostlib
