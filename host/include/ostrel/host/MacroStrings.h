// Macro strings: a text whose brace tokens ("{desktop}", "{year}", "{GUID}", ...) are replaced by
// values of the moment, in one fixed order of steps, each step replacing every occurrence of its
// token without regard to ASCII case. Each step works on the result of the previous one, so a
// value that holds a later step's token is expanded again by that step, and a text in braces that
// is no token stays as it is. A text without "{" is returned at once.
//
// Folder values end with "/" (an empty one stays empty). The script's name and extension tokens
// are plain names and get no separator. The property tokens ("{script_title}" ... and
// "{script_notes}") read the sections "Properties" and "Properties_Notes" of the file that holds
// the script's text: the script file, or in a bound runtime the temporary copy of its payload.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ostrel::host {

struct MacroContext {
  std::string script;          // what "{script}" names: the script file, or the bound executable
  std::string propertiesFile;  // the INI file holding the script's properties
  std::function<double()> now;  // the local date-time of the moment (TDateTime), asked at each use
};

// The context of this run: scriptFileName(), the script's properties file and the system clock.
MacroContext currentMacroContext();

std::string expandMacros(std::string_view text, const MacroContext& context);

// The host function: expandMacros(s, currentMacroContext()).
std::string strMacroString(const std::string& s);

}  // namespace ostrel::host
