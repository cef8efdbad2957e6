#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each of
# them for SECONDS (default 60), several at a time, from the seed corpora in
# fuzz/corpus/<target>/. New inputs go to build-fuzz/corpus/<target>/, the
# inputs of findings to build-fuzz/findings/<target>/; a summary of each run
# (executions, coverage, findings) is printed at the end.
#   ./fuzz.sh [SECONDS] [TARGET...]
#   JOBS=8 ./fuzz.sh 600
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
SECONDS_EACH="${1:-60}"
shift || true
BUILD_DIR="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${JOBS:-$(( $(nproc) > 8 ? 8 : $(nproc) ))}"
CXX_FUZZ="${CXX_FUZZ:-$(command -v clang++-14 || command -v clang++ || true)}"

if [ -z "$CXX_FUZZ" ] || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    "$CXX_FUZZ" -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  echo "fuzz.sh: needs clang with libFuzzer (apt-get install clang-14 libfuzzer-14-dev)" >&2
  exit 1
fi

cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$CXX_FUZZ" -DKRAV_FUZZ=ON -DKRAV_BUILD_TESTS=OFF -DKRAV_BUILD_BENCH=OFF >/dev/null
ninja -C "$BUILD_DIR" fuzz_targets

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in "$ROOT"/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done
fi

# The picture target needs whole pictures: 200 lines of 322 bytes.
max_len() { case "$1" in picture) echo 70000 ;; clock_game|clock_setup) echo 256 ;; *) echo 8192 ;; esac; }

# The targets' data file folders go where syncing costs nothing, if there is such a place.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

run_one() {
  local t="$1" corpus="$BUILD_DIR/corpus/$1" found="$BUILD_DIR/findings/$1"
  mkdir -p "$corpus" "$found"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$BUILD_DIR/fuzz/fuzz_$t" "$corpus" "$ROOT/fuzz/corpus/$t" \
    -max_total_time="$SECONDS_EACH" -max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$found/" -print_final_stats=1 >"$BUILD_DIR/fuzz-$t.log" 2>&1
}

status=0
pids=()
names=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
  echo "fuzzing $t for ${SECONDS_EACH}s"
  run_one "$t" &
  pids+=($!)
  names+=("$t")
done
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then status=1; fi
done

printf '\n%-12s %12s %8s %8s  %s\n' target executions cov corpus findings
for t in "${names[@]}"; do
  log="$BUILD_DIR/fuzz-$t.log"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  cov="$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)"
  corp="$(find "$BUILD_DIR/corpus/$t" -type f | wc -l)"
  finds="$(find "$BUILD_DIR/findings/$t" -type f | wc -l)"
  printf '%-12s %12s %8s %8s  %s\n' "$t" "${execs:-?}" "${cov:-?}" "$corp" "$finds"
done
if [ "$status" -ne 0 ]; then
  echo "fuzz.sh: a target stopped on a finding; see build-fuzz/fuzz-<target>.log and build-fuzz/findings/" >&2
fi
exit "$status"
