#!/usr/bin/env bash
# Builds the runtime and runs one script: ./run.sh examples/hello.ostr [script arguments]
# Works on a fresh Debian 12 machine as root: installs the Debian packages it is missing first,
# then configures and builds incrementally (in build/) before running.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tools/dev/setup.sh"
ostrel_install_packages >&2

ostrel_configure "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$here/build" -j"$(nproc)" --target ostrel >&2
exec "$here/build/launcher/ostrel" "$@"
