#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
# Usage: scripts/test.sh [--sanitize]   (--sanitize: the same suite under ASan +
# UBSan in build-asan/, then the database-file fuzz target for a bounded time)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bash "$quillo_root/scripts/install-deps.sh" "$@"
quillo_build "$@"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
echo "== Running the tests"
(cd "$(quillo_build_dir "$@")" && ctest --output-on-failure -j "$(nproc)")
# The read-only cases once more as an ordinary user (they skip under root).
if [ "${1:-}" != "--sanitize" ]; then bash "$quillo_root/scripts/test-as-user.sh" "$(quillo_build_dir "$@")"; fi
if [ "${1:-}" = "--sanitize" ]; then
  bash "$quillo_root/scripts/fuzz.sh"
fi
