#!/usr/bin/env bash
# Benchmarks an import through the real app (bench/import.mjs) on the generated world-like tree,
# on a virtual display with its own D-Bus session, as the end-to-end tests run the app.
# Prints the figures against the command-line engine; never fails on a time (only on a broken
# result or a missing tool).
#
# usage: bench/import.sh <bench build dir>
# environment: STOWMARK_BENCH_DIR (default /tmp/stowmark-bench), STOWMARK_BENCH_RUNS (best of N
# for the analysis alone, default 3), STOWMARK_BENCH_SEED (default 8).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: bench/import.sh <bench build dir>}" && pwd)
work=${STOWMARK_BENCH_DIR:-/tmp/stowmark-bench}
seed=${STOWMARK_BENCH_SEED:-8}
fixtures=$here/../testdata/fixtures

# shellcheck source=bench/lib.sh
. "$here/lib.sh"
app=$(find_exe stowmark)
cli=$(find_exe stowmark-cli)
gen=$(find_exe stowmark_bench_tree)
for t in node xvfb-run dbus-run-session WebKitWebDriver xdotool unzip; do
  command -v "$t" >/dev/null || { echo "bench: $t is not installed" >&2; exit 1; }
done
if [ ! -d "$here/../e2e/node_modules" ]; then
  echo "bench: the end-to-end kit is not installed (npm ci in e2e/)" >&2
  exit 1
fi

# The same tree as bench/run.sh.
ensure_tree "$gen"

export STOWMARK_EXE=$app STOWMARK_CLI=$cli STOWMARK_BENCH_DIR=$work
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node "$here/import.mjs"
