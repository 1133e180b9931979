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

find_exe() {
  for candidate in "$build/bench/$1" "$build/$1"; do
    if [ -x "$candidate" ]; then echo "$candidate"; return; fi
  done
  echo "bench: $1 not found in $build (configure with -DSTOWMARK_BENCH=ON and build)" >&2
  exit 1
}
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

# The same tree as bench/run.sh, made the same way when it is missing or stale.
mkdir -p "$work"
tree=$work/tree
stamp="seed=$seed gen=$(cksum <"$here/gen_tree.cpp" | cut -d' ' -f1)"
if [ ! -f "$work/tree.stamp" ] || [ "$(cat "$work/tree.stamp")" != "$stamp" ]; then
  echo "Generating the tree (seed $seed) in $tree ..."
  "$gen" "$tree" --seed "$seed" --fixtures "$fixtures"
  echo "$stamp" >"$work/tree.stamp"
fi

export STOWMARK_EXE=$app STOWMARK_CLI=$cli STOWMARK_BENCH_DIR=$work
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- node "$here/import.mjs"
