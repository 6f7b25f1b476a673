#!/usr/bin/env bash
# Installs the distribution packages the build, tests and benchmarks need.
# Usage: scripts/install-deps.sh [--sanitize]   (--sanitize: also what the
# sanitizer pass alone needs, clang and its libFuzzer runtime)
# Only missing packages are installed, so a second run costs a few dpkg queries.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libicu-dev libpcre2-dev pcre2-utils
  libsqlite3-dev
  libzint-dev
  libcurl4-openssl-dev libssl-dev libcpp-httplib-dev nlohmann-json3-dev libpugixml-dev
  python3
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-webengine-dev fonts-wqy-microhei xvfb xauth
  libxlsxwriter-dev libzip-dev libfreexl-dev
  poppler-utils zbar-tools
  python3-xlwt python3-openpyxl
)
if [ "${1:-}" = "--sanitize" ]; then
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
