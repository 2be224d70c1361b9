// A private plain copy of an INI document, for the INI engine to read and change.
//
// Documents kept as one zlib stream of INI text (CTD documents, compressed script files) and
// plain ones are opened the same way: their INI text goes to a new file in the temporary folder,
// created exclusively with mode 0600 under an unpredictable name (no other process or document
// shares it, and a link planted in the temporary folder is never followed). The engine works on
// that copy; SaveBack() then replaces the document through a sibling and a rename, in the form it
// had, so a failure at any point leaves the document as it was. The copy is removed when the
// object goes, on every path.
#pragma once

#include <string>
#include <string_view>

#include "ostrel/platform/TempFiles.h"

namespace ostrel::storage {

enum class DocumentForm {
  Compressed,  // one zlib stream (level 9) of the INI text; the copy gets CR LF line ends
  Plain,       // the INI text itself, copied byte for byte
};

class IniWorkingCopy {
public:
  // Copies the existing regular file `document` (system path). `suffix` ends the copy's name
  // (".~ctd"). Raises FileError naming `function` when the document cannot be read, or is not a
  // complete zlib stream in the compressed form; nothing is then left behind.
  IniWorkingCopy(std::string document, DocumentForm form, std::string_view suffix, const char* function);

  const std::string& path() const { return copy_.path(); }
  // Writes the copy's content back over the document, compressed again when it was. Raises
  // FileError (the document then stays as it was).
  void SaveBack() const;

private:
  std::string document_;
  DocumentForm form_;
  const char* function_;
  platform::TempFile copy_;
};

}  // namespace ostrel::storage
