#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Until the
# windows are built it says what there is to try instead.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bash "$quillo_root/scripts/install-deps.sh"
quillo_build
build_dir="$(quillo_build_dir)"
if [ -x "$build_dir/app/quillo" ]; then
  exec "$build_dir/app/quillo" "$@"
fi
cat <<TEXT

The program has no windows yet, so there is nothing to start. Built so far
(see README.md, "What works today"):
  - the table database engine and the platform layer it stands on, as
    libraries in $build_dir
  - the delivered database files the program ships with, written by the
    engine itself into $build_dir/program:
TEXT
ls -l "$build_dir/program"
cat <<TEXT

To exercise what exists:
  bash scripts/test.sh      every test (the same as CI's first pass)
  bash scripts/bench.sh     the benchmarks, each beside its SQLite or plain peer
TEXT
