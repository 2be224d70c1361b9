/*
 * Holds two independent process-wide names, each empty until its setter runs.
 */
#include "ostrel/host/ScriptFileName.h"

#include <utility>

namespace ostrel::host {
namespace {

std::string& storage() {
  // Built on the first call, so static initializers elsewhere can already use it.
  static std::string name;
  return name;
}

std::string& textFileStorage() {
  static std::string name;
  return name;
}

}  // namespace

// The reference is live: a later set changes what its holder reads.
const std::string& scriptFileName() { return storage(); }
void setScriptFileName(std::string name) { storage() = std::move(name); }
const std::string& scriptTextFileName() { return textFileStorage(); }
void setScriptTextFileName(std::string name) { textFileStorage() = std::move(name); }

}  // namespace ostrel::host
