/*
 * Turns an executor error code and its parameter into message text, using a table of templates
 * indexed by the code.
 */
#include "ostrel/vm/Errors.h"

#include "NameTable.h"

namespace ostrel::vm {
namespace {

constexpr auto kTexts = OSTREL_NAME_TABLE(OSTREL_EXEC_ERRORS, kExecErrorCount);

}  // namespace

const char* exceptionTemplate(uint8_t code) { return nameAt(kTexts, code); }

std::string exceptionToString(uint8_t code, std::string_view param) {
  const char* text = exceptionTemplate(code);
  if (text == nullptr) return "Unknown error (" + std::to_string(code) + ")";
  std::string_view t(text);
  if (code == erCouldNotCallProc) {
    std::string out(t);
    if (!param.empty()) out.append(" (").append(param).append(")");
    return out;
  }
  std::string out;
  size_t at = t.find("%s");
  // Without a %s the parameter is dropped; otherwise only the first is replaced, so "a %s b" with
  // "x" gives "a x b".
  if (at == std::string_view::npos) return std::string(t);
  out.append(t.substr(0, at)).append(param).append(t.substr(at + 2));
  return out;
}

}  // namespace ostrel::vm
