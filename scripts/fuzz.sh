#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer (ASan + UBSan) in build-fuzz/
# and runs each: the database-file reader on seeds made by the writer, report
# templates and prepared-report files on seeds made by their writers, the
# lenient JSON reader of courier replies on fuzz/lenient_json_seeds, the YTO
# and ZTO reply readers on fuzz/courier_reply_seeds.
# Usage: scripts/fuzz.sh [libFuzzer flags]   default: bounded runs (at most
#        200000 inputs or 30 s for the database and report readers, 20 s for
#        each courier reply reader)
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
templates="$build_dir/corpus-templates"
prepared="$build_dir/corpus-prepared"
mkdir -p "$corpus" "$templates" "$prepared"
"$build_dir/kelpdb_fuzz_seeds" "$corpus"
"$build_dir/report_fuzz_seeds" "$templates" "$prepared"
flags=("$@")
if ((${#flags[@]} == 0)); then flags=(-runs=200000 -max_total_time=30); fi
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "== Fuzzing the database reader (${flags[*]})"
"$build_dir/fuzz_kelpdb_file" -max_len=65536 -timeout=10 "${flags[@]}" "$corpus"
echo "== Fuzzing the report template reader (${flags[*]})"
"$build_dir/fuzz_report_template" -max_len=65536 -timeout=10 "${flags[@]}" "$templates"
echo "== Fuzzing the prepared-report reader (${flags[*]})"
"$build_dir/fuzz_prepared_report" -max_len=65536 -timeout=10 "${flags[@]}" "$prepared"

json_corpus="$build_dir/corpus-json"
mkdir -p "$json_corpus"
cp "$quillo_root"/fuzz/lenient_json_seeds/* "$json_corpus"/
json_flags=("$@")
if ((${#json_flags[@]} == 0)); then json_flags=(-runs=200000 -max_total_time=20); fi
echo "== Fuzzing the lenient JSON reader (${json_flags[*]})"
"$build_dir/fuzz_lenient_json" -max_len=8192 -timeout=10 "${json_flags[@]}" "$json_corpus"

reply_corpus="$build_dir/corpus-replies"
mkdir -p "$reply_corpus"
cp "$quillo_root"/fuzz/courier_reply_seeds/* "$reply_corpus"/
echo "== Fuzzing the YTO and ZTO reply readers (${json_flags[*]})"
"$build_dir/fuzz_courier_replies" -max_len=8192 -timeout=10 "${json_flags[@]}" "$reply_corpus"
