#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer, under AddressSanitizer and UndefinedBehaviorSanitizer,
# for MINUTES, then merges what it found into tests/fuzz/corpus/TARGET (only inputs that
# reach code the corpus did not). Needs clang (Debian: clang libclang-rt-14-dev).
#
#   tools/fuzz.sh TARGET MINUTES [libFuzzer options...]
#   tools/fuzz.sh list
#
# A finding (crash, sanitizer report or broken invariant) stops the run; the input is saved
# as build-fuzz/findings/TARGET-crash-... and can be replayed with
#   build-fuzz/tests/fuzz/fuzz_TARGET FILE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUADRIVIA_FUZZ_BUILD:-$root/build-fuzz}
targets=$(sed -n 's/^  \([a-z_]*\) *#.*/\1/p; s/^  \([a-z_]*\)).*/\1/p' "$root/tests/fuzz/CMakeLists.txt")

if [[ ${1:-} == list ]]; then
  echo "$targets"
  exit 0
fi
if [[ $# -lt 2 ]] || ! grep -qx "$1" <<<"$targets" || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 TARGET MINUTES [libFuzzer options...]   (targets: $(echo $targets))" >&2
  exit 2
fi
target=$1
minutes=$2
shift 2
for tool in clang clang++; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install clang libclang-rt-14-dev)" >&2
    exit 2
  fi
done

# Several targets may run at once from one build folder: one of them builds at a time.
mkdir -p "$build"
exec 9>"$build/.build-lock"
flock 9
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
  -DQUADRIVIA_LIBFUZZER=ON -DQUADRIVIA_WERROR=OFF >/dev/null
cmake --build "$build" --target "fuzz_$target" -j"${QUADRIVIA_FUZZ_JOBS:-4}"
flock -u 9

binary=$build/tests/fuzz/fuzz_$target
corpus=$root/tests/fuzz/corpus/$target
work=$build/work/$target
mkdir -p "$corpus" "$work" "$build/findings" "$build/logs"
log=$build/logs/$target.log
dict=$root/tests/fuzz/$target.dict
options=()
[[ -f $dict ]] && options+=("-dict=$dict")

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
echo "fuzzing $target for $minutes min; log: $log"
# New inputs go to the work folder; the checked-in corpus is only read.
status=0
"$binary" -max_total_time=$((minutes * 60)) -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/findings/$target-" "${options[@]}" "$@" "$work" "$corpus" \
  >"$log" 2>&1 || status=$?
grep -E '^#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$log" || true
if [[ $status -ne 0 ]]; then
  grep -A40 -E 'ERROR|invariant broken|runtime error' "$log" | head -60 >&2 || true
  echo "$target: finding saved in $build/findings/ (exit $status)" >&2
  exit 1
fi

before=$(find "$corpus" -type f | wc -l)
# Only inputs that reach new edges are kept (hit counts aside), so the corpus stays small.
"$binary" -merge=1 -use_counters=0 "$corpus" "$work" >>"$log" 2>&1
after=$(find "$corpus" -type f | wc -l)
echo "$target: corpus $before -> $after inputs"
