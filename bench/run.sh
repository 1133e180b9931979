#!/usr/bin/env bash
# Benchmarks the archive engine against the tools a user would pick, on a generated
# world-like tree of about 330 MB under /tmp (never in the repository):
#   pack     stowmark pack     vs  zip -r -6 -q      goal: 3x faster, size within 2%
#   extract  stowmark extract  vs  unzip -q          goal: 1.5x faster
#   copy     stowmark copy     vs  cp -r             goal: no slower than 1.1x cp
#   memory   peak of pack <= largest file + 64 MiB
#   import   the tree as a world, imported and packaged through the real app (bench/import.sh)
# and checks every archive written with `unzip -t` and `zipinfo` (modes, one time stamp).
# Prints the ratios; never fails on a time (only on a broken archive or a missing tool).
#
# usage: bench/run.sh <bench build dir>
# environment: STOWMARK_BENCH_DIR (default /tmp/stowmark-bench), STOWMARK_BENCH_RUNS (best
# of N, default 3), STOWMARK_BENCH_SEED (default 8).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: bench/run.sh <bench build dir>}" && pwd)
work=${STOWMARK_BENCH_DIR:-/tmp/stowmark-bench}
runs=${STOWMARK_BENCH_RUNS:-3}
seed=${STOWMARK_BENCH_SEED:-8}
fixtures=$here/../testdata/fixtures

# shellcheck source=bench/lib.sh
. "$here/lib.sh"
tool=$(find_exe stowmark_archive_bench)
gen=$(find_exe stowmark_bench_tree)
for t in zip unzip zipinfo cp; do
  command -v "$t" >/dev/null || { echo "bench: $t is not installed" >&2; exit 1; }
done

ensure_tree "$gen"
log=$work/bench.log
: >"$log"
files=$(find "$tree" -type f | wc -l)
bytes=$(find "$tree" -type f -printf '%s\n' | awk '{s+=$1} END {print s}')
largest=$(find "$tree" -type f -printf '%s\n' | sort -n | tail -1)
echo "Tree: $files files, $((bytes / 1000000)) MB, largest file $largest bytes; best of $runs rounds"
echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
find "$tree" -type f -exec cat {} + >/dev/null  # warm the page cache for both sides

# timed <command string>: runs it once; sets REAL, CPU (user + system seconds).
timed() {
  local times
  times=$( { TIMEFORMAT='%R %U %S'; time eval "$1" >>"$log" 2>>"$log"; } 2>&1 )
  read -r REAL user sys <<<"$times"
  CPU=$(awk -v u="$user" -v s="$sys" 'BEGIN {printf "%.2f", u + s}')
}

min() { awk -v a="$1" -v b="$2" 'BEGIN {print (b < a) ? b : a}'; }

# duel <prepare A> <command A> <prepare B> <command B>: $runs rounds, A then B in each
# round, so that load from other processes falls on both alike; keeps the fastest of each
# (A_REAL, A_CPU, B_REAL, B_CPU). `prepare` runs untimed before each command.
duel() {
  A_REAL=999999 A_CPU=999999 B_REAL=999999 B_CPU=999999
  for _ in $(seq "$runs"); do
    eval "$1"; sync
    timed "$2"
    A_REAL=$(min "$A_REAL" "$REAL") A_CPU=$(min "$A_CPU" "$CPU")
    eval "$3"; sync
    timed "$4"
    B_REAL=$(min "$B_REAL" "$REAL") B_CPU=$(min "$B_CPU" "$CPU")
  done
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", (b > 0) ? a / b : 0}'; }
verdict() { awk -v r="$1" -v g="$2" 'BEGIN {print (r >= g) ? "met" : "MISSED"}'; }

problems=0
check_archive() {
  local archive=$1
  if ! unzip -tqq "$archive" >>"$log" 2>&1; then
    echo "  unzip -t FAILED on $archive"
    problems=$((problems + 1))
  fi
  local modes stamps
  modes=$(zipinfo "$archive" | awk '/^[-d]/ {print $1}' | sort -u | tr '\n' ' ')
  stamps=$(zipinfo -T "$archive" | awk '/^[-d]/ {print $7}' | sort -u | wc -l)
  echo "  zipinfo $(basename "$archive"): modes [ $modes], $stamps time stamp(s)"
  if [ "$modes" != "-rw-r--r-- drwxr-xr-x " ] || [ "$stamps" -ne 1 ]; then
    echo "  zipinfo check FAILED"
    problems=$((problems + 1))
  fi
}

echo
echo "pack"
duel "rm -f '$work/ours.zip'" "'$tool' pack '$tree' '$work/ours.zip'" \
  "rm -f '$work/zip.zip'" "(cd '$tree' && zip -r -6 -q '$work/zip.zip' .)"
pack_real=$A_REAL pack_cpu=$A_CPU zip_real=$B_REAL zip_cpu=$B_CPU
peak_kib=$(grep -o 'maxrss_kib=[0-9]*' "$log" | cut -d= -f2 | sort -n | tail -1)
ours_size=$(stat -c %s "$work/ours.zip")
zip_size=$(stat -c %s "$work/zip.zip")
pack_ratio=$(ratio "$zip_real" "$pack_real")
size_ratio=$(ratio "$ours_size" "$zip_size")
echo "  stowmark ${pack_real}s (cpu ${pack_cpu}s), zip ${zip_real}s (cpu ${zip_cpu}s)"
echo "  speed: ${pack_ratio}x zip (goal 3x: $(verdict "$pack_ratio" 3)); cpu time ratio $(ratio "$zip_cpu" "$pack_cpu")x"
echo "  size: stowmark $ours_size bytes, zip $zip_size bytes, ratio $size_ratio (goal <= 1.02: $(awk -v r="$size_ratio" 'BEGIN {print (r <= 1.02) ? "met" : "MISSED"}'))"
limit_kib=$(( (largest + 64 * 1024 * 1024) / 1024 ))
echo "  peak memory ${peak_kib} KiB, limit (largest file + 64 MiB) ${limit_kib} KiB: $( [ "$peak_kib" -le "$limit_kib" ] && echo met || echo MISSED)"
check_archive "$work/ours.zip"

echo
echo "extract (zip's archive)"
duel "rm -rf '$work/x-ours'" "'$tool' extract '$work/zip.zip' '$work/x-ours'" \
  "rm -rf '$work/x-unzip'" "unzip -q '$work/zip.zip' -d '$work/x-unzip'"
x_real=$A_REAL x_cpu=$A_CPU u_real=$B_REAL u_cpu=$B_CPU
x_ratio=$(ratio "$u_real" "$x_real")
echo "  stowmark ${x_real}s (cpu ${x_cpu}s), unzip ${u_real}s (cpu ${u_cpu}s)"
echo "  speed: ${x_ratio}x unzip (goal 1.5x: $(verdict "$x_ratio" 1.5))"
if ! diff -r "$work/x-ours" "$work/x-unzip" >>"$log" 2>&1; then
  echo "  the extracted trees DIFFER"
  problems=$((problems + 1))
fi

echo
echo "copy"
duel "rm -rf '$work/c-ours'" "'$tool' copy '$tree' '$work/c-ours'" \
  "rm -rf '$work/c-cp'" "cp -r '$tree' '$work/c-cp'"
c_real=$A_REAL c_cpu=$A_CPU cp_real=$B_REAL cp_cpu=$B_CPU
c_ratio=$(ratio "$c_real" "$cp_real")
echo "  stowmark ${c_real}s (cpu ${c_cpu}s), cp -r ${cp_real}s (cpu ${cp_cpu}s)"
echo "  time: ${c_ratio}x cp (goal <= 1.1: $(awk -v r="$c_ratio" 'BEGIN {print (r <= 1.1) ? "met" : "MISSED"}'))"

echo
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
rm -rf "$work/x-ours" "$work/x-unzip" "$work/c-ours" "$work/c-cp"

# The same tree imported and packaged through the real app (its own table, in the same log).
if ! "$here/import.sh" "$build"; then
  echo "  the import benchmark FAILED"
  problems=$((problems + 1))
fi
if [ "$problems" -ne 0 ]; then
  echo "$problems check(s) failed; details in $log"
  exit 1
fi
