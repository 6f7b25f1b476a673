#!/usr/bin/env bash
# Installs what is missing and builds the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build_dir="$(bash "$root/scripts/build.sh" | tail -n 1)"
if [ -x "$build_dir/app/quillo" ]; then
  exec "$build_dir/app/quillo" "$@"
fi
echo "Built the database engine and its libraries in $build_dir."
echo "The delivered database files are in $build_dir/program:"
ls -l "$build_dir/program"
echo "The program has no window yet: run scripts/test.sh to exercise what exists."
