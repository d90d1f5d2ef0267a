#!/usr/bin/env bash
# The fuzz targets tools/fuzz/fuzz_*.cpp: every reader of outside input the game has (level
# maps and the catalogue as the game loads them, property lists, atlases, particles, layouts,
# armatures, bitmap fonts, the settings store file, picture headers, the bridge's messages).
# They are built in the sanitizer build (AddressSanitizer with leak detection and
# UndefinedBehaviorSanitizer, made with clang; see cmake/sanitizers.cmake and tests/fuzz).
#
#   tools/fuzz/run.sh SECONDS [TARGET...]
#       A campaign: builds the targets, then runs each (all, or those named, e.g. "level tmx")
#       for SECONDS on its working corpus, <build>/fuzz/campaign/<name>, which starts from
#       the checked-in seeds (tools/fuzz/corpus/<name>) and keeps what earlier campaigns found.
#       Prints one line per target (executions, crashes, coverage) and a summary; the exit
#       status is 1 when any target crashed. The crashing inputs are kept under
#       <build>/fuzz/campaign/artifacts/<name>/; replay one with <build>/fuzz/bin/fuzz_<name>
#       FILE. FUZZ_JOBS=N runs N targets at a time (default 1).
#
#   tools/fuzz/run.sh --ci NAME BINARY WORK
#       What CTest runs for each target (fuzz.<name>): a fixed seed, a fresh copy of the
#       checked-in corpus in WORK and a fixed number of runs (the target's "// ci-runs: N"
#       line, 2000 without one) capped at 60 s, so a CI run is repeatable.
#
# The build folder is $SPROUT_SANITIZE_BUILD_DIR, or build-asan beside $SPROUT_BUILD_DIR
# (default build/), configured with clang here when it does not exist yet.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

# Options every run shares. Target output (refusal log lines) is closed off; libFuzzer's and
# the sanitizers' reports stay.
common=(-timeout=30 -rss_limit_mb=2048 -max_len=16384 -close_fd_mask=3 -print_final_stats=1)

dict_of() {
  [ -f "$here/$1.dict" ] && echo "-dict=$here/$1.dict"
  return 0
}

# "executions crashes coverage features" from a libFuzzer log.
figures_of() {
  local log=$1 artifacts=$2
  local execs cov ft crashes
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -n 1)
  cov=$({ grep -o 'cov: [0-9]*' "$log" 2>/dev/null || true; } | tail -n 1 | sed 's/cov: //')
  ft=$({ grep -o 'ft: [0-9]*' "$log" 2>/dev/null || true; } | tail -n 1 | sed 's/ft: //')
  # Only what this run found (a campaign's artifacts folder keeps earlier finds).
  crashes=$(find "$artifacts" -maxdepth 1 -type f -newer "$log.start" \( -name 'crash-*' \
    -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) 2>/dev/null | wc -l)
  echo "${execs:-0} ${crashes:-0} ${cov:-0} ${ft:-0}"
}

if [ "${1:-}" = "--ci" ]; then
  [ $# -eq 4 ] || { echo "usage: run.sh --ci NAME BINARY WORK" >&2; exit 2; }
  name=$2 bin=$3 work=$4
  src="$here/fuzz_$name.cpp"
  runs=$(sed -n '1,40{s|^// ci-runs:[[:space:]]*\([0-9][0-9]*\).*|\1|p}' "$src" | head -n 1)
  runs=${runs:-2000}
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts"
  [ -d "$here/corpus/$name" ] && cp -R "$here/corpus/$name/." "$work/corpus/"
  log="$work/fuzz.log"
  touch "$log.start"
  status=0
  # The target's scratch files: in memory where there is /dev/shm, at a path fixed for WORK.
  scratch="$work/scratch"
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    scratch="/dev/shm/sprout-fuzz-ci-$name-$(printf '%s' "$work" | cksum | cut -d' ' -f1)"
  fi
  rm -rf "$scratch"
  # Without address randomisation where the system allows it: the engine's tables keyed by
  # address then lay out alike in every run, and so does the coverage the fuzzer follows.
  norandom=()
  if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
    norandom=(setarch "$(uname -m)" -R)
  fi
  # shellcheck disable=SC2046
  SPROUT_FUZZ_SCRATCH="$scratch" "${norandom[@]}" "$bin" "$work/corpus" $(dict_of "$name") -seed=1 -runs="$runs" \
    -max_total_time=60 "${common[@]}" -artifact_prefix="$work/artifacts/" >"$log" 2>&1 ||
    status=$?
  rm -rf "$scratch"  # (a crash skips the target's own clean-up)
  read -r execs crashes cov ft <<<"$(figures_of "$log" "$work/artifacts")"
  if [ "$status" -ne 0 ] || [ "$crashes" -ne 0 ]; then
    echo "fuzz_$name FAILED after $execs runs; the input is under $work/artifacts; last lines:" >&2
    tail -n 60 "$log" >&2
    exit 1
  fi
  echo "fuzz_$name: $execs runs from seed 1, 0 crashes, coverage $cov edges, $ft features"
  exit 0
fi

seconds=${1:-}
case "$seconds" in
  '' | *[!0-9]*)
    echo "usage: tools/fuzz/run.sh SECONDS [TARGET...]   (or --ci NAME BINARY WORK)" >&2
    exit 2
    ;;
esac
shift
build=${SPROUT_SANITIZE_BUILD_DIR:-${SPROUT_BUILD_DIR:-$repo/build}-asan}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DSPROUT_SANITIZE=ON -DSPROUT_BENCH=OFF -DSPROUT_WERROR=OFF
fi
cmake --build "$build" --target fuzz_targets -j"$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz_*.cpp; do
    n=$(basename "$f" .cpp)
    targets+=("${n#fuzz_}")
  done
fi
campaign="$build/fuzz/campaign"
mkdir -p "$campaign/logs"

run_one() {
  local name=$1 bin="$build/fuzz/bin/fuzz_$1"
  [ -x "$bin" ] || { echo "$name: no target $bin" >&2; return 1; }
  local corpus="$campaign/$name" artifacts="$campaign/artifacts/$name"
  mkdir -p "$corpus" "$artifacts"
  local seeds=()
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  touch "$campaign/logs/$name.log.start"
  local scratch="$campaign/scratch-$name"
  [ -d /dev/shm ] && [ -w /dev/shm ] &&
    scratch="/dev/shm/sprout-fuzz-campaign-$name-$(printf '%s' "$campaign" | cksum | cut -d' ' -f1)"
  rm -rf "$scratch"
  # shellcheck disable=SC2046
  SPROUT_FUZZ_SCRATCH="$scratch" "$bin" "$corpus" "${seeds[@]}" $(dict_of "$name") \
    -max_total_time="$seconds" "${common[@]}" -artifact_prefix="$artifacts/" \
    >"$campaign/logs/$name.log" 2>&1 || true
  rm -rf "$scratch"
}

jobs=${FUZZ_JOBS:-1}
running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
total_execs=0
printf '%-10s %12s %8s %10s %10s %8s\n' target executions crashes coverage features corpus
for name in "${targets[@]}"; do
  read -r execs crashes cov ft <<<"$(figures_of "$campaign/logs/$name.log" "$campaign/artifacts/$name")"
  files=$(find "$campaign/$name" -type f 2>/dev/null | wc -l)
  printf '%-10s %12s %8s %10s %10s %8s\n' "$name" "$execs" "$crashes" "$cov" "$ft" "$files"
  total_execs=$((total_execs + execs))
  [ "$crashes" -eq 0 ] || failed=1
done
echo "fuzz campaign: ${#targets[@]} targets, ${seconds}s each, $total_execs executions"
if [ "$failed" -ne 0 ]; then
  echo "fuzz campaign: crashes found; inputs under $campaign/artifacts/, logs under $campaign/logs/" >&2
  exit 1
fi
