#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12: the system packages
# (through sudo when not root) and the npm packages of the UI and the end-to-end tests.
# Quiet and quick when everything is already there.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  xvfb xauth dbus dbus-x11 xdg-utils
  libcurl4-openssl-dev nlohmann-json3-dev libdeflate-dev zlib1g-dev libzstd-dev
  liblzma-dev libbz2-dev libarchive-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zip unzip xdotool procps libglib2.0-bin
  # Programs the tests start: the debugger that opens crash dumps, the update-signing tool,
  # and the interpreter of the dialog-answering helper of the end-to-end tests.
  lldb minisign python3 libx11-6 libxtst6
  # What `make deb`, `make install` and the package test run: the package tools, the icon
  # renderer, the desktop-entry and MIME checkers.
  dpkg-dev desktop-file-utils libxml2-utils shared-mime-info librsvg2-bin file
)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
# Node.js 18 or newer with npm; Debian 12's own nodejs is 18.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing system packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 18 ]; then
  echo "Node.js 18 or newer is needed (found $(node --version))." >&2
  exit 1
fi

install_npm() {
  local dir=$1
  # Reinstall only when the lock file changed since the last install.
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    echo "Installing npm packages in $dir"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
install_npm ui
install_npm e2e
