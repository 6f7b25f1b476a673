#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it on a per-user
# program folder (QUILLO_PROGRAM_DIR, by default ~/.local/share/quillo).
# The folder is laid out once with copies of the delivered database files;
# files already there are never overwritten, so rebuilds keep the orders.
# Arguments go to the program (e.g. "gettext" to hand a running one the
# clipboard's page).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bash "$quillo_root/scripts/install-deps.sh"
# Only the program and the database files it is laid out with: the tests and
# benchmarks are built by scripts/test.sh.
quillo_build --target quillo delivered_databases
build_dir="$(quillo_build_dir)"

program_dir="${QUILLO_PROGRAM_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/quillo}"
# A folder given as "…/quillo/" names the same folder.
while [ "${#program_dir}" -gt 1 ] && [ "${program_dir%/}" != "$program_dir" ]; do program_dir="${program_dir%/}"; done
mkdir -p "$program_dir"
for f in regulation.tdb KDDGZ.tdb empty.tdb; do
  if [ ! -e "$program_dir/$f" ]; then
    cp "$build_dir/program/$f" "$program_dir/$f"
    echo "Laid out $program_dir/$f"
  fi
done

export QUILLO_PROGRAM_DIR="$program_dir"
# Chromium's sandbox refuses the root user: the embedded browser runs
# without it there (the program sees to this itself as well).
if [ "$(id -u)" = 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
  echo "Running as root: the embedded browser runs without Chromium's sandbox (an ordinary user is safer)."
fi
exec "$build_dir/app/quillo" "$@"
