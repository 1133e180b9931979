#!/usr/bin/env bash
# Starts the app, or explains how when there is no display to show it on.
set -euo pipefail
exe=${1:-build/stowmark}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  cat >&2 <<MSG
Stowmark needs a graphical display, and none is available here (DISPLAY and WAYLAND_DISPLAY are unset).
Start it from a desktop session, or on a virtual display with:
  xvfb-run -a -s "-screen 0 1600x1000x24" $exe
MSG
  exit 2
fi
exec "$exe"
