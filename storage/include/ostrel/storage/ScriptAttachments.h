// Files attached to script files.
//
// Attaching works on a script file in the compressed form (one zlib stream of its INI text): the
// file is stored in a private working copy (IniWorkingCopy) under the attachment sections of
// iniWriteTextFile, byte for byte, and the script file is then replaced through a sibling and a
// rename, so its script and properties stay exactly as they were. Extracting reads the same form
// without changing anything, or, for the running bound runtime's own script file (extension
// ".~scr"), that plain file directly: it is read, never written.
//
// Failures raise FileError or IniError, which the script sees, and change nothing: a script file
// that is missing, plain or damaged, a file to attach that cannot be read, a name part holding
// "]", "=" or a line break, an output that cannot be written. Extracting a name that is not
// attached raises too, leaving the output alone.
#pragma once

#include <string>

namespace ostrel::storage {

// Whether `script` names a bound runtime's script file: its extension is ".~scr" in any letter
// case.
bool isBoundScriptFile(const std::string& script);

// Stores the file fname in the compressed script file under its name part (replacing a file of
// that name). Refused for a bound runtime's script file.
void sysAttachToScript(const std::string& script, const std::string& fname);
// Writes the file attached under the name part fname to output.
void sysExtractFileFromScript(const std::string& script, const std::string& fname, const std::string& output);

}  // namespace ostrel::storage
