#!/usr/bin/env bash
# The game on the phones' processor: builds the core for arm64 Linux with Debian's cross
# compiler, runs the headless tests under qemu, and checks that the arm64 build plays the same
# games as this machine's, byte for byte (tools/cross/determinism.py).
#
#   tools/cross/arm64.sh [--quick]
#
# On a fresh Debian machine it installs what it needs with apt-get (sudo when not root): what
# `./sprout build` installs, Debian's arm64 architecture, the cross compiler
# (crossbuild-essential-arm64), the arm64 -dev packages of the libraries the core links and
# qemu-user. It builds this machine's sprout-cli (`./sprout build`, in build/ or
# $SPROUT_BUILD_DIR) and, with cmake/aarch64-linux-gnu.cmake, the engine, the game, sprout-cli,
# the JNI layer and the tests for arm64 in build-arm64/ (or $SPROUT_CROSS_BUILD_DIR), without
# the desktop runner and the benchmarks, and the game's shared library as a phone loads it
# (android/libsprout.so: checked for its JNI entry points and for no test tooling). CTest runs every test program under qemu (the
# toolchain file makes it the cross-compiling emulator). Left out there, and named in the
# summary: the fuzzers (libFuzzer builds for this machine, not the phone), the JVM test (the
# JDK here is this machine's; a JVM for arm64 under qemu is not what a phone runs) and the
# tests of the desktop window (a session recorded under Xvfb), which a phone does not have.
#
# --quick leaves out the longest comparison: the whole level report played by the bot on both
# builds. $SPROUT_JOBS sets the parallelism (default: every core). Emulation is slow, so this
# is not part of .ci/run. It ends with three summary lines (the phone library, the tests, the
# comparison) and fails if the library is wrong, a test fails or an output differs.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
host_build="${SPROUT_BUILD_DIR:-$here/build}"
cross_build="${SPROUT_CROSS_BUILD_DIR:-$here/build-arm64}"
jobs="${SPROUT_JOBS:-$(nproc)}"
quick=()
for arg in "$@"; do
  case "$arg" in
    --quick) quick=(--quick) ;;
    *)
      echo "usage: tools/cross/arm64.sh [--quick]" >&2
      exit 2
      ;;
  esac
done
started=$(date +%s)
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

step() { echo "== arm64: $*"; }

# --- What the build needs ------------------------------------------------------------------
step "this machine's build (./sprout build)"
SPROUT_BUILD_DIR="$host_build" "$here/sprout" build

step "the arm64 toolchain, libraries and qemu"
# SDL_mixer's -dev package pulls in one of two JACK -dev packages. Packages of one name must be
# of one version on both architectures, so arm64 takes the one this machine already has.
jack_dev=libjack-dev
dpkg-query -W -f='${Status}' libjack-jackd2-dev 2>/dev/null | grep -q "install ok installed" &&
  jack_dev=libjack-jackd2-dev
cross_packages=(
  crossbuild-essential-arm64 qemu-user pkgconf:arm64
  libgtest-dev:arm64 libgmock-dev:arm64
  libsdl2-dev:arm64 libsdl2-image-dev:arm64 libsdl2-ttf-dev:arm64 libsdl2-mixer-dev:arm64
  "$jack_dev:arm64"
  libsqlite3-dev:arm64 libpugixml-dev:arm64 zlib1g-dev:arm64 libzstd-dev:arm64
  libjansson-dev:arm64
)
missing=()
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  $sudo dpkg --add-architecture arm64
  missing=("${cross_packages[@]}")
else
  for p in "${cross_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  # The arm64 C library comes in at the version of this machine's, which apt may raise with it.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
    "${missing[@]}"
fi

# --- The arm64 build -----------------------------------------------------------------------
step "configure and build for arm64 in $cross_build"
cmake -S "$here" -B "$cross_build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/aarch64-linux-gnu.cmake" \
  -DSPROUT_DESKTOP=OFF -DSPROUT_BENCH=OFF -DSPROUT_WERROR="${SPROUT_WERROR:-ON}" \
  -DSPROUT_PHONE_LIBRARY=ON -DCMAKE_POSITION_INDEPENDENT_CODE=ON
cmake --build "$cross_build" -j"$jobs"

# The library a phone loads: linked with every symbol resolved (the build refuses it
# otherwise), it must export the JNI entry points and hold none of the test tooling.
phone_lib="$cross_build/android/libsprout.so"
phone_ok=0
if [ -f "$phone_lib" ]; then
  exports=$(aarch64-linux-gnu-nm -D --defined-only "$phone_lib" | awk '$2 == "T" {print $3}')
  for symbol in JNI_OnLoad JNI_OnUnload Java_com_sprout_game_SproutBridge_CPPNativeCallHandler; do
    grep -qx "$symbol" <<<"$exports" || { echo "arm64: $phone_lib does not export $symbol"; phone_ok=1; }
  done
  tooling=$(aarch64-linux-gnu-nm -C "$phone_lib" | grep -cE 'engine::(Harness|FakeClock)|bot::' || true)
  [ "$tooling" -eq 0 ] || { echo "arm64: $phone_lib holds test tooling"; phone_ok=1; }
  aarch64-linux-gnu-strip -o "$phone_lib.stripped" "$phone_lib"
  stripped=$(wc -c <"$phone_lib.stripped")
  phone_summary="arm64 phone library: $phone_lib, $((stripped / 1024)) KiB stripped"
  [ "$phone_ok" -eq 0 ] && phone_summary+=", every symbol resolved, the JNI entry points exported, no test tooling"
else
  phone_summary="arm64 phone library: not built (no JDK found for the JNI headers)"
  phone_ok=1
fi
qemu=$(sed -n 's/^SPROUT_QEMU_AARCH64:FILEPATH=//p' "$cross_build/CMakeCache.txt")
if [ -z "$qemu" ] || [ ! -x "$qemu" ]; then
  echo "arm64: no qemu-aarch64 found (Debian: qemu-user)" >&2
  exit 1
fi

# --- The tests under qemu ------------------------------------------------------------------
step "the headless tests under $qemu"
tests_log="$cross_build/ctest-arm64.log"
tests_xml="$cross_build/ctest-arm64.xml"
tests_ok=0
(cd "$cross_build" && ctest -j"$jobs" --timeout 600 -LE fuzz --output-on-failure \
  --output-junit "$tests_xml") >"$tests_log" 2>&1 || tests_ok=$?
grep -E "tests passed|The following tests|Failed|Timeout|Not Run" "$tests_log" | tail -n 40 || true

# Tests left out, by name: the fuzzers here; the JVM test's cases and the desktop window's
# tests as this machine's build lists them (the arm64 build does not register them).
listed() { (cd "$1" && ctest -N -L "$2" 2>/dev/null) | sed -n 's/^ *Test *#[0-9]*: //p'; }
fuzz_tests=$(listed "$cross_build" fuzz | paste -sd, -)
jvm_tests=$(listed "$host_build" jvm | paste -sd, -)
desktop_tests=$(listed "$host_build" desktop | paste -sd, -)
tests_summary=$(python3 - "$tests_xml" "$fuzz_tests" "$jvm_tests" "$desktop_tests" <<'EOF'
import sys
import xml.etree.ElementTree as ET

xml, fuzz, jvm, desktop = sys.argv[1:5]
run = passed = failed = 0
skipped, failures = [], []
try:
    cases = ET.parse(xml).getroot().iter("testcase")
except (OSError, ET.ParseError):
    cases = []
for case in cases:
    name = case.get("name")
    if case.find("skipped") is not None or case.get("status") in ("notrun", "disabled"):
        skipped.append(f"{name} (skipped by the test itself)")
        continue
    run += 1
    if case.find("failure") is not None or case.get("status") == "fail":
        failed += 1
        failures.append(name)
    else:
        passed += 1
for names, why in ((fuzz, "fuzzers: built with this machine's clang"),
                   (jvm, "JVM test: needs a JVM for arm64"),
                   (desktop, "needs the desktop window, not built for arm64")):
    skipped += [f"{n} ({why})" for n in names.split(",") if n]
line = f"arm64 tests: {run} run, {passed} passed, {failed} failed, {len(skipped)} skipped"
if skipped:
    line += ": " + "; ".join(skipped)
if failures:
    line += "\narm64 tests failed: " + ", ".join(failures)
print(line)
EOF
)

# --- The same games on both processors -----------------------------------------------------
step "the same games on x86-64 and arm64"
determinism_ok=0
determinism_summary=$(python3 "$here/tools/cross/determinism.py" \
  --native "$host_build/tools/cli/sprout-cli" --native-assets "$host_build/assets" \
  --cross "$cross_build/tools/cli/sprout-cli" --cross-assets "$cross_build/assets" \
  --emulator "$qemu" --out "$cross_build/determinism" --jobs "$jobs" "${quick[@]}") ||
  determinism_ok=$?
echo "$determinism_summary" | sed '$d'

elapsed=$(($(date +%s) - started))
echo
echo "$phone_summary"
echo "$tests_summary"
echo "$determinism_summary" | tail -n 1
echo "tools/cross/arm64.sh: $((elapsed / 60)) min $((elapsed % 60)) s (test log: $tests_log)"
[ "$phone_ok" -eq 0 ] && [ "$tests_ok" -eq 0 ] && [ "$determinism_ok" -eq 0 ]
