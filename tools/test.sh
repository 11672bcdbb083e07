#!/usr/bin/env bash
# Sets up what is missing, builds the program with its tests and benchmarks, and runs every test;
# then builds the tests again with AddressSanitizer and UndefinedBehaviorSanitizer in a second
# folder and runs them there, so a use-after-free or undefined behaviour fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

common=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DCVX_WARNINGS_AS_ERRORS=ON)
cmake -S . -B build-tests "${common[@]}"
cmake --build build-tests --parallel "$(nproc)"

sanitizers="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B build-asan "${common[@]}" -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
# Only the test programs: the benchmarks' figures mean nothing under the sanitizers.
mapfile -t asan_targets < <(ctest --test-dir build-asan -N | sed -n 's/^ *Test *#[0-9]*: *//p')
cmake --build build-asan --parallel "$(nproc)" --target "${asan_targets[@]}"

if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))

on_display() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1600x1200x24" "$@"
  else
    "$@"
  fi
}

# Tests that cannot run under the sanitizers, as a ctest name pattern; none so far.
asan_excluded=""

status=0
on_display ctest --test-dir build-tests --output-on-failure --parallel "$jobs" || status=1

# detect_leaks=0: the leak reports at exit all come from Qt, Chromium, D-Bus and fontconfig
# allocations (many from plugins already unloaded, so no frames name them).
# new_delete_type_mismatch=0: Chromium inside Qt WebEngine frees objects through a base type
# without a virtual destructor in its own code, which the sized delete check reports.
asan_env=(ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0"
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
asan_ctest=(ctest --test-dir build-asan --output-on-failure --parallel "$jobs")
if [ -n "$asan_excluded" ]; then
  asan_ctest+=(-E "$asan_excluded")
fi
on_display env "${asan_env[@]}" "${asan_ctest[@]}" || status=1

exit "$status"
