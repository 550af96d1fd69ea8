#!/usr/bin/env bash
# Builds the shell for testing and runs every test tier (unit, integration, e2e), then the
# sanitizer tier (tools/test-sanitizers.sh). Arguments go to ctest and run only that
# selection of the ordinary build, without the sanitizer tier.
# The test build points the suite at the demo server on loopback and the system
# opener at a recorder, so the end-to-end tests can see what the shell hands out.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-packages.sh"
build=${QUADRIVIA_TEST_BUILD:-$root/build-test}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUADRIVIA_WERROR=ON \
  -DQUADRIVIA_SUITE_URL=http://127.0.0.1:8765 \
  -DSYSTEM_OPENER="$root/tests/support/opener_recorder.sh"
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
if (($# == 0)); then
  "$root/tools/test-sanitizers.sh"
fi
