#!/usr/bin/env bash
# Sets up what is missing, builds the program and starts it. Unless CVX_UPDATE_SERVER names a
# server already, it builds the sample documentation, serves it on 127.0.0.1 for as long as the
# program runs, and points the program at it.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build-release
if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1   # WebEngine refuses to run as root with its sandbox on
fi
program=build-release/src/app/cendrivox-docs

if [ -n "${CVX_UPDATE_SERVER:-}" ]; then
  exec "$program" "$@"
fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()')
base="http://127.0.0.1:$port"
site=build-release/sample-site
rm -rf "$site"
python3 tools/sample/build.py "$site" "$base"

# The local server is never reached through a proxy: not by the readiness probe, not by the program.
export no_proxy="127.0.0.1,localhost${no_proxy:+,$no_proxy}"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('$base/updater/docsviewer/applications.xml', timeout=1)" \
    2>/dev/null && break
  sleep 0.1
done

status=0
CVX_UPDATE_SERVER="$base" "$program" "$@" || status=$?
exit "$status"
