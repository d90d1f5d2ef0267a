#!/usr/bin/env bash
# Builds every libFuzzer target tools/fuzz/fuzz_*.cpp with address and undefined-behaviour
# sanitizers and runs each for a bounded time from its seed corpus. Fails on the first
# crash, sanitizer report, leak, timeout or out-of-memory.
#
#   tools/fuzz/run.sh [WORK_DIR] [SECONDS_PER_TARGET]     (defaults: build/fuzz, 20)
#   FUZZ_TARGETS="plist tmx" tools/fuzz/run.sh ...         run only these targets
#   FUZZ_SEED=1 tools/fuzz/run.sh ...                      repeatable: a fixed seed, and each
#                                                          target starts from a fresh copy of
#                                                          the checked-in corpus (CI does this)
#
# Each target says at its top which sources it needs (compiled with the same
# instrumentation) and, optionally, pkg-config packages beyond the ones every target links
# (pugixml, zlib, libzstd, jansson: the readers' and the bridge's libraries):
#   // sources: engine/io/plist.cpp engine/core/value.cpp engine/core/log.cpp
#   // pkg-config: sqlite3
# A seed corpus lives in tools/fuzz/corpus/<name>/ and an optional dictionary in
# tools/fuzz/<name>.dict, where <name> is the file name without "fuzz_" and ".cpp".
# New inputs the fuzzer finds are kept under WORK_DIR, never in the repository.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)
work=${1:-$repo/build/fuzz}
seconds=${2:-${FUZZ_SECONDS:-20}}
cxx=${FUZZ_CXX:-}
if [ -z "$cxx" ]; then
  for c in clang++ clang++-14; do
    if command -v "$c" >/dev/null 2>&1; then cxx=$c; break; fi
  done
fi
[ -n "$cxx" ] || { echo "fuzz: no clang++ found" >&2; exit 1; }
case "$seconds" in ''|*[!0-9]*) echo "fuzz: seconds must be a whole number" >&2; exit 1;; esac

san=(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
cflags=(-std=c++17 -g -O1 -I"$repo" "${san[@]}")
mkdir -p "$work/obj" "$work/bin" "$work/logs"

# Reads "// key: words" from the first lines of a target.
header_field() {
  sed -n "1,20{s|^// $2:[[:space:]]*||p}" "$1" | head -n 1
}

# Compiles one source into the shared object cache unless it is up to date.
compile_object() {
  local src=$1 obj=$2
  shift 2
  if [ ! -f "$obj" ] || [ "$repo/$src" -nt "$obj" ] || [ "$0" -nt "$obj" ]; then
    mkdir -p "$(dirname "$obj")"
    "$cxx" "${cflags[@]}" -fsanitize=fuzzer-no-link "$@" -c "$repo/$src" -o "$obj.tmp"
    mv "$obj.tmp" "$obj"
  fi
}

shopt -s nullglob
targets=("$here"/fuzz_*.cpp)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no targets in $here" >&2; exit 1; }

failed=()
for target in "${targets[@]}"; do
  base=$(basename "$target" .cpp)
  name=${base#fuzz_}
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi

  read -r -a sources <<<"$(header_field "$target" sources)"
  read -r -a packages <<<"pugixml zlib libzstd jansson $(header_field "$target" pkg-config)"
  read -r -a pkg_cflags <<<"$(pkg-config --cflags "${packages[@]}")"
  read -r -a pkg_libs <<<"$(pkg-config --libs "${packages[@]}")"

  echo "== fuzz_$name: building"
  objects=()
  for src in "${sources[@]}"; do
    [ -f "$repo/$src" ] || { echo "fuzz_$name: source $src not found" >&2; exit 1; }
    obj="$work/obj/${src%.cpp}.o"
    compile_object "$src" "$obj" "${pkg_cflags[@]}"
    objects+=("$obj")
  done
  bin="$work/bin/fuzz_$name"
  "$cxx" "${cflags[@]}" -fsanitize=fuzzer "${pkg_cflags[@]}" "$target" "${objects[@]}" "${pkg_libs[@]}" -o "$bin"

  corpus="$work/corpus/$name"
  artifacts="$work/artifacts/$name"
  seeds=()
  repeat=()
  if [ -n "${FUZZ_SEED:-}" ]; then
    # What an earlier run found is not read again: the same seed then runs the same inputs.
    rm -rf "$corpus"
    mkdir -p "$corpus"
    [ -d "$here/corpus/$name" ] && cp -R "$here/corpus/$name/." "$corpus/"
    repeat=("-seed=$FUZZ_SEED")
  else
    [ -d "$here/corpus/$name" ] && seeds+=("$here/corpus/$name")
  fi
  mkdir -p "$corpus" "$artifacts"
  dict=()
  [ -f "$here/$name.dict" ] && dict+=("-dict=$here/$name.dict")

  echo "== fuzz_$name: running for ${seconds}s"
  log="$work/logs/$name.log"
  # Target output (refusal log lines) is closed off; libFuzzer and sanitizer reports stay.
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
      "$bin" "$corpus" "${seeds[@]}" "${dict[@]}" "${repeat[@]}" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len=16384 -close_fd_mask=3 -print_final_stats=1 \
        -artifact_prefix="$artifacts/" >"$log" 2>&1; then
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$log" | tail -n 1 || true
  else
    echo "fuzz_$name FAILED; last lines of $log:" >&2
    tail -n 60 "$log" >&2
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failing targets: ${failed[*]} (crashing inputs under $work/artifacts/)" >&2
  exit 1
fi
echo "fuzz: all targets ran clean"
