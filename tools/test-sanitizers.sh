#!/usr/bin/env bash
# The sanitizer tier: checked builds of the tests, each in a build folder of its own.
#   address  unit, integration and fuzz-corpus tests with AddressSanitizer +
#            UndefinedBehaviorSanitizer, leak checking on, every finding fatal (build-asan/)
#   thread   unit tests with ThreadSanitizer                  (build-tsan/)
#   odr      every program linked with LTO; One Definition Rule violations fail the link
#                                                             (build-odr/)
# Usage: tools/test-sanitizers.sh [address|thread|odr ...]   (default: all three)
# The suppressions in tests/sanitizers/ cover libraries built without instrumentation;
# HACKING.md says what each one is for.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${QUADRIVIA_JOBS:-$(nproc)}
parts=("$@")
((${#parts[@]})) || parts=(address thread odr)

# -O1 keeps the reports' stacks readable and the checked builds quick; NDEBUG as in the
# ordinary test build, so both run the same code.
configure() {
  local build=$1
  shift
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -DNDEBUG" -DQUADRIVIA_WERROR=ON "$@" >/dev/null
}

supp=$root/tests/sanitizers
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$supp/ubsan.supp
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp

for part in "${parts[@]}"; do
  start=$SECONDS
  case $part in
    address)
      build=$root/build-asan
      configure "$build" -DQUADRIVIA_SANITIZE=address
      cmake --build "$build" -j"$jobs"
      # The fuzz targets' corpus replays, where present, run here too.
      (cd "$build" && ctest --output-on-failure --no-tests=error -j"$jobs" -L 'unit|fuzz')
      # The GTK stack keeps no frame pointers: full stacks for its allocations, so the
      # suppressions can name where a block came from.
      (cd "$build" && ASAN_OPTIONS=$ASAN_OPTIONS:fast_unwind_on_malloc=0 \
        ctest --output-on-failure --no-tests=error -j"$jobs" -L integration)
      ;;
    thread)
      build=$root/build-tsan
      configure "$build" -DQUADRIVIA_SANITIZE=thread
      cmake --build "$build" -j"$jobs" --target unit_tests
      (cd "$build" && ctest --output-on-failure --no-tests=error -j"$jobs" -L unit)
      ;;
    odr)
      # Unoptimised: the check needs only LTO's merging of types, not its optimisation.
      build=$root/build-odr
      cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
        -DQUADRIVIA_WERROR=ON -DQUADRIVIA_ODR_CHECK=ON >/dev/null
      cmake --build "$build" -j"$jobs"
      ;;
    *)
      echo "unknown part: $part (address, thread or odr)" >&2
      exit 2
      ;;
  esac
  echo "sanitizer tier: $part passed in $((SECONDS - start)) s"
done
