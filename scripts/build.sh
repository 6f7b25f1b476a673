#!/usr/bin/env bash
# Configures and builds the project.  Usage: scripts/build.sh [--sanitize]
# build/ holds the Release build; --sanitize builds the same with
# AddressSanitizer + UndefinedBehaviorSanitizer in build-asan/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
quillo_build "$@"
