#!/usr/bin/env bash
# Configures and builds the project.  Usage: scripts/build.sh [--sanitize]
# The sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer) goes to build-asan/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
extra=()
if [ "${1:-}" = "--sanitize" ]; then
  build_dir="$root/build-asan"
  extra+=(-DQUILLO_SANITIZE=ON -DQUILLO_WITH_QT=OFF)
fi
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}" >/dev/null
cmake --build "$build_dir"
echo "$build_dir"
