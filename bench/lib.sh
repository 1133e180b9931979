# Shared by the benchmark scripts (sourced, not run): finding the bench build's programs and
# making the generated world-like tree once per seed and generator.
# Expects: here (bench/), build (the bench build dir), work, seed, fixtures.

# find_exe <name>: the program in the bench build, or exit with how to build it.
find_exe() {
  for candidate in "$build/bench/$1" "$build/$1"; do
    if [ -x "$candidate" ]; then echo "$candidate"; return; fi
  done
  echo "bench: $1 not found in $build (configure with -DSTOWMARK_BENCH=ON and build)" >&2
  exit 1
}

# ensure_tree <generator>: makes $work/tree when it is missing or was made by another seed or
# generator; later runs reuse it. Sets tree.
ensure_tree() {
  mkdir -p "$work"
  tree=$work/tree
  local stamp
  stamp="seed=$seed gen=$(cksum <"$here/gen_tree.cpp" | cut -d' ' -f1)"
  if [ ! -f "$work/tree.stamp" ] || [ "$(cat "$work/tree.stamp")" != "$stamp" ]; then
    echo "Generating the tree (seed $seed) in $tree ..."
    "$1" "$tree" --seed "$seed" --fixtures "$fixtures"
    echo "$stamp" >"$work/tree.stamp"
  fi
}
