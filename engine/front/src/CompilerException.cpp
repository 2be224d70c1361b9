/*
 * Builds an exception's text by handing its pattern and one parameter to FormatText.
 */
#include "ostrel/front/CompilerException.h"

#include "FormatText.h"

namespace ostrel::front {

std::string CompilerExceptionText(const char* text, const std::string& param) { return FormatText(text, {param}); }

}  // namespace ostrel::front
