#!/usr/bin/env bash
# Builds the database-file fuzz target with clang's libFuzzer (ASan + UBSan)
# in build-fuzz/ and runs it on seeds made by the writer.
# Usage: scripts/fuzz.sh [libFuzzer flags]   default: a bounded run (at most 200000 inputs or 30 s)
#        scripts/fuzz.sh -max_total_time=600  for a longer run by hand
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bash "$quillo_root/scripts/install-deps.sh" --sanitize
build_dir="$quillo_root/build-fuzz"
echo "== Configuring $build_dir (clang, libFuzzer)"
mkdir -p "$build_dir"
if ! CC=clang CXX=clang++ cmake -S "$quillo_root/fuzz" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build_dir/configure.log" 2>&1; then
  cat "$build_dir/configure.log"
  echo "Configuring failed (log: $build_dir/configure.log)." >&2
  exit 1
fi
echo "== Building in $build_dir"
cmake --build "$build_dir"
corpus="$build_dir/corpus"
mkdir -p "$corpus"
"$build_dir/kelpdb_fuzz_seeds" "$corpus"
flags=("$@")
if ((${#flags[@]} == 0)); then flags=(-runs=200000 -max_total_time=30); fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "== Fuzzing the database reader (${flags[*]})"
"$build_dir/fuzz_kelpdb_file" -max_len=65536 -timeout=10 "${flags[@]}" "$corpus"
