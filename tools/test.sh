#!/usr/bin/env bash
# Sets up what is missing, builds the program with its tests and benchmarks, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DCVX_WARNINGS_AS_ERRORS=ON
cmake --build build-tests --parallel "$(nproc)"
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
run_ctest=(ctest --test-dir build-tests --output-on-failure --parallel "$jobs")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "${run_ctest[@]}"
fi
exec "${run_ctest[@]}"
