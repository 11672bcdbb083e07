#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; skips what is present.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  qt6-webchannel-dev libqt6sql6-sqlite
  # Qt's SVG image and icon plugins: nothing here builds against Qt SVG, but Qt's own dialogs and
  # styles load the desktop's SVG icons through them at run time.
  libqt6svg6
  libgl-dev libxkbcommon-dev
  libzip-dev nlohmann-json3-dev libsqlite3-dev
  xvfb xauth openssl x11-utils dbus-daemon
  # The accessibility bus, on which the screen reader tests turn Qt's AT-SPI bridge on.
  at-spi2-core
  python3 zip unzip poppler-utils
  # The formatting check lists a checkout's files through git.
  git clang-format-14
  # The update window hands a downloaded package to the desktop with xdg-open.
  xdg-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# node ships npm on some machines; the Debian npm package would clash with it.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "Missing: ${missing[*]}" >&2
      echo "Installing them needs root or sudo: run this script as root, or install them first." >&2
      exit 1
    fi
    sudo_cmd="sudo"
  fi
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The pinned npm packages that the build turns into embedded resources (icon tables).
project_dir="$(cd "$(dirname "$0")/.." && pwd)"
if [ -f "$project_dir/package-lock.json" ]; then
  if [ ! -d "$project_dir/node_modules" ] || [ "$project_dir/package-lock.json" -nt "$project_dir/node_modules" ]; then
    (cd "$project_dir" && npm ci --no-audit --no-fund)
    touch "$project_dir/node_modules"
  fi
fi
