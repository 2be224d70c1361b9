#!/usr/bin/env bash
# Builds Ostrel and runs the whole test suite twice: a normal build and an ASan+UBSan build.
# Works on a fresh Debian 12 machine as root: installs the Debian packages it is missing first.
# Usage: ./test.sh [extra ctest arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/dev/setup.sh"
ostrel_install_packages

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = true ] && werror=ON

ostrel_configure "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOSTREL_WERROR=$werror
ostrel_configure "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DOSTREL_SANITIZE=ON -DOSTREL_TEST_PER_CASE=OFF -DOSTREL_WERROR=$werror

cmake --build "$here/build" -j"$jobs"
cmake --build "$here/build-asan" -j"$jobs"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
# Root passes every permission check, so tests of unreadable and read-only files skip under root.
# Run the test programs as an unprivileged user as well, so those cases are exercised too.
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
  as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  echo "== tests as an unprivileged user (normal build)"
  for t in "$here"/build/tests/*/*_tests; do
    if ! "${as_nobody[@]}" test -x "$t"; then
      echo "skipped: $t is not reachable for user nobody"
      break
    fi
    "${as_nobody[@]}" env HOME=/nonexistent "$t" --gtest_brief=1 || status=1
  done
fi
echo "== tests (normal build)"
ctest --test-dir "$here/build" -j"$jobs" --output-on-failure "$@" || status=1
echo "== tests (ASan+UBSan build)"
ctest --test-dir "$here/build-asan" -j"$jobs" --output-on-failure "$@" || status=1

exit $status
