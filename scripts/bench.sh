#!/usr/bin/env bash
# Builds and runs every benchmark in bench/ (arguments go to each benchmark,
# e.g. --benchmark_filter=Kelp).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bash "$quillo_root/scripts/install-deps.sh"
quillo_build
for b in "$(quillo_build_dir)"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
