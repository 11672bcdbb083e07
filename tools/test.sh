#!/usr/bin/env bash
# Sets up what is missing, checks the formatting, builds the program with its tests and benchmarks,
# and runs every test; then builds the tests again with AddressSanitizer and UndefinedBehaviorSanitizer
# in a second folder and runs them there, so a use-after-free or undefined behaviour fails the run.
# Its last line sums up every pass.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh

# Every C++ file of the project must be formatted as .clang-format says, by Debian's clang-format 14:
# another version formats some constructs differently.
clang_format=clang-format-14
if ! command -v "$clang_format" >/dev/null; then
  clang_format=clang-format
  if ! "$clang_format" --version | grep -q 'version 14\.'; then
    echo "clang-format 14 is needed to check the formatting" >&2
    exit 1
  fi
fi
# In a git checkout, the tracked files; in a tree that is not one (an unpacked archive of the
# project), the C++ files of the project's own folders.
cpp_files() {
  if command -v git >/dev/null && [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git ls-files -z '*.cpp' '*.h'
  else
    find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -print0
  fi
}
if ! cpp_files | xargs -0 "$clang_format" --dry-run --Werror; then
  echo "Failed: the formatting (the files above); nothing was built or run"
  exit 1
fi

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

# -noreset: by default Xvfb resets when its last client leaves, and a test program that connects
# during the reset fails at its start ("could not connect to display") while short tests come and go.
on_display() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$@"
  else
    "$@"
  fi
}

# Every pass runs to its end, whatever the one before gave; the run ends with one line for all.
passed=()
failed=()
run_pass() {
  local name=$1
  shift
  if "$@"; then
    passed+=("$name")
  else
    failed+=("$name")
  fi
}

# The first pass starts the web engine's helper process through a stand-in that notes which
# program asked for it, so that the label check below knows the programs that start the engine.
engine_process="$(qtpaths6 --query QT_INSTALL_LIBEXECS)/QtWebEngineProcess"
engine_seen=$(mktemp -d)
trap 'rm -rf "$engine_seen"' EXIT
cat >"$engine_seen/QtWebEngineProcess" <<STANDIN
#!/bin/sh
basename "\$(readlink /proc/\$PPID/exe)" >>"$engine_seen/programs"
exec "$engine_process" "\$@"
STANDIN
chmod +x "$engine_seen/QtWebEngineProcess"

# Each pass gets a session bus of its own: without one Qt's accessibility bridge, asked from a
# window's geometry change, can wait for ever in its connection to the bus.
run_pass "tests" on_display dbus-run-session -- \
  env QTWEBENGINEPROCESS_PATH="$engine_seen/QtWebEngineProcess" \
  ctest --test-dir build-tests --output-on-failure --parallel "$jobs"

# Leak checking is off for the programs that start Qt WebEngine: the reports at their exit all
# come from Chromium, Qt, D-Bus and fontconfig allocations (many from plugins already unloaded, so
# no frames name them). They carry the CTest label "webengine"; "exitleaks" marks the few others
# whose exit leaves allocations (tests/CMakeLists.txt says which and why).
unchecked_labels='^(webengine|exitleaks)$'
labelled_engine_programs() {
  ctest --test-dir build-tests -N -L '^webengine$' | sed -n 's/^ *Test *#[0-9]*: *//p' | sort
}
engine_labels_match() {
  local started
  started=$(sort -u "$engine_seen/programs" 2>/dev/null || true)
  if [ "$started" != "$(labelled_engine_programs)" ]; then
    echo "The programs that started the web engine (<) and those labelled webengine (>) differ:"
    diff <(echo "$started") <(labelled_engine_programs) | grep '^[<>]'
    return 1
  fi
}
run_pass "web engine labels" engine_labels_match

# new_delete_type_mismatch=0: Chromium inside Qt WebEngine frees objects through a base type
# without a virtual destructor in its own code, which the sized delete check reports.
asan_run() {
  on_display dbus-run-session -- env "$@" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    ctest --test-dir build-asan --output-on-failure --parallel "$jobs" "${ctest_args[@]}"
}
# Every other program must end without a leak. It draws without OpenGL: Mesa's driver, unloaded at
# exit, leaves an allocation that no frame names.
ctest_args=(-LE "$unchecked_labels")
run_pass "sanitizers (leaks checked)" \
  asan_run ASAN_OPTIONS="detect_leaks=1:new_delete_type_mismatch=0" QT_XCB_GL_INTEGRATION=none
ctest_args=(-L "$unchecked_labels")
run_pass "sanitizers (web engine programs)" \
  asan_run ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0"

total=$(( ${#passed[@]} + ${#failed[@]} ))
join() { local IFS=,; echo "$*" | sed 's/,/, /g'; }
if [ "${#failed[@]}" -eq 0 ]; then
  echo "All $total passes passed: $(join "${passed[@]}")"
  exit 0
fi
echo "Failed: ${#failed[@]} of $total passes: $(join "${failed[@]}")"
exit 1
