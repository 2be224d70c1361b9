#pragma once

// The process-wide name of the script being run: the script file named on the command line, or
// the executable of a bound runtime. Set by the launcher before the run; scripts see it as the
// constant scr_Filename.

#include <string>

namespace ostrel::host {

const std::string& scriptFileName();
void setScriptFileName(std::string name);

// The file that holds the script's text and properties: the script file of a plain run, the
// temporary copy of the payload in a bound runtime. "" until the launcher sets it.
const std::string& scriptTextFileName();
void setScriptTextFileName(std::string name);

}  // namespace ostrel::host
