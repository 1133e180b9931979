#!/usr/bin/env bash
# Runs the end-to-end tests: the real executable on a virtual display with its own
# D-Bus session, driven by WebKitWebDriver.
set -euo pipefail
cd "$(dirname "$0")/.."
export STOWMARK_EXE=$(realpath "${1:-build/stowmark}")
export GSETTINGS_BACKEND=memory
export NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node --test --test-concurrency=1 e2e/tests/
