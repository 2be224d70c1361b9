// Files stored inside an INI file: the attachment sections that text files stored with
// iniWriteTextFile and files attached to script files share.
//
//   [Attachments]            numbered-key list of the stored names (name part only), in the
//                            order they were first stored
//   [Attachment_<name>]      OriginalFilename = the path as given when storing
//                            ID = a new GUID at every store
//                            Content = the file's bytes in Base64, on one line
//                            Size = the number of those bytes
//
// "Size" marks the exact form: such a file comes back byte for byte. Sections without it (or
// whose Size does not match the content, as when a writer that knows only the three older keys
// replaced them) hold text lines ending in CR LF, which come back trimmed of surrounding blanks
// and control characters and ending in one CR LF, as they always did.
#pragma once

#include <string>

#include "ostrel/storage/BigIniFile.h"

namespace ostrel::storage {

// Stores `bytes` under the name part of `fname` (replacing a file stored under that name before,
// whose place in "Attachments" stays). Raises IniError naming `function`, changing nothing, for
// a name part that is empty or holds "]", "=" or a line break, or a path holding a line break or
// the byte 26: the INI layout cannot carry them.
void storeFile(TBigIniFile& ini, const std::string& fname, const std::string& bytes, const char* function);

// Writes the file stored under `name` (a name part, as stored) to `output` (system path) through
// a sibling and a rename. False, with `output` untouched, when nothing is stored under that
// name. Raises IniError naming `function` when `output` cannot be written (it then stays as it
// was).
bool extractStoredFile(TBigIniFile& ini, const std::string& name, const std::string& output, const char* function);

// The name part of a path: the text after the last "/", "\" or drive colon.
std::string namePart(const std::string& path);

}  // namespace ostrel::storage
