#!/usr/bin/env bash
# Root writes read-only files and folders, so the tests of read-only program
# folders, databases and settings files skip themselves under root. When the
# suite runs as root (CI does), this runs those cases once more as an ordinary
# user (nobody), from a copy of the test programs that user can reach.
# Usage: scripts/test-as-user.sh <build dir>
set -euo pipefail
build_dir="$1"
if [ "$(id -u)" != 0 ]; then exit 0; fi
if ! command -v setpriv >/dev/null; then
  echo "setpriv is missing: the read-only cases cannot run as an ordinary user" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -m 1777 "$work/tmp"
for t in test_platform test_core; do cp "$build_dir/tests/$t" "$work/"; done
echo "== Running the read-only cases as an ordinary user"
for t in test_platform test_core; do
  # --gtest_fail_if_no_test... is not in every gtest: count the cases run instead.
  out="$(cd "$work/tmp" && TMPDIR="$work/tmp" HOME="$work/tmp" \
    setpriv --reuid=65534 --regid=65534 --clear-groups "$work/$t" --gtest_filter='*ReadOnly*' 2>&1)" || {
    echo "$out"
    exit 1
  }
  echo "$out" | grep -E '^\[  (PASSED|SKIPPED|FAILED)' || true
  if echo "$out" | grep -q '^\[  SKIPPED \]'; then
    echo "$out"
    echo "$t: a read-only case skipped as an ordinary user" >&2
    exit 1
  fi
done
