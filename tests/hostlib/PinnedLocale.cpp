// Every test of this executable runs with the C locale's date and time settings: the settings
// are read once per process, on first use, so they are pinned before any test starts.
#include <cstdlib>

namespace {

const bool kLocalePinned = [] {
  ::setenv("LC_ALL", "C", 1);
  return true;
}();

}  // namespace
