#include "ostrel/vm/Errors.h"

#include <array>

namespace ostrel::vm {
namespace {

constexpr auto kTexts = [] {
  std::array<const char*, kExecErrorCount> t{};
#define ROW(name, value, text) t[value] = text;
  OSTREL_EXEC_ERRORS(ROW)
#undef ROW
  return t;
}();

}  // namespace

const char* exceptionTemplate(uint8_t code) {
  return code < kTexts.size() ? kTexts[code] : nullptr;
}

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
  if (at == std::string_view::npos) return std::string(t);
  out.append(t.substr(0, at)).append(param).append(t.substr(at + 2));
  return out;
}

}  // namespace ostrel::vm
