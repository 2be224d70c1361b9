// Every test of this executable runs with the C locale's date and time settings: the settings
// are read once per process, on first use, so they are pinned before any test starts. Listed
// among the sources of each test executable that needs it: nothing refers to it, so a library
// would leave it out.
#include <cstdlib>

namespace {

const bool kLocalePinned = [] {
  ::setenv("LC_ALL", "C", 1);
  return true;
}();

}  // namespace
