# Shared by the scripts (source it): where the builds live and how a build is
# made. Each build folder is fixed by its kind, so no script has to read it
# from another script's output.
#   build/       the program as a user builds it (Release), tests, benchmarks
#   build-asan/  the same suite under AddressSanitizer + UndefinedBehaviorSanitizer
#   build-fuzz/  the fuzz targets (clang, libFuzzer; scripts/fuzz.sh)
quillo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# quillo_build_dir [--sanitize]
quillo_build_dir() {
  if [ "${1:-}" = "--sanitize" ]; then echo "$quillo_root/build-asan"; else echo "$quillo_root/build"; fi
}

# quillo_build [--sanitize] [--target NAME...]: configures (once) and builds
# everything, or only the named targets and what they need, showing the
# progress and any compile error as it comes. Warnings are errors here.
quillo_build() {
  local build_dir type extra=() sanitize="" targets=()
  if [ "${1:-}" = "--sanitize" ]; then sanitize=--sanitize; shift; fi
  if [ "${1:-}" = "--target" ]; then shift; targets=("$@"); fi
  build_dir="$(quillo_build_dir "$sanitize")"
  type=Release
  if [ "$sanitize" = "--sanitize" ]; then
    type=RelWithDebInfo  # line numbers in the sanitizers' reports
    # Without the Qt layer: its own logic is small, and Qt's process-long
    # allocations would drown the leak report.
    extra+=(-DQUILLO_SANITIZE=ON -DQUILLO_WITH_QT=OFF)
  fi
  # A compiler cache, where installed, lets several checkouts of the project
  # share their object files (paths are taken relative to the checkout).
  if command -v ccache >/dev/null 2>&1; then
    extra+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    export CCACHE_BASEDIR="$quillo_root" CCACHE_NOHASHDIR=1
  fi
  echo "== Configuring $build_dir ($type)"
  mkdir -p "$build_dir"
  local log="$build_dir/configure.log"
  if ! cmake -S "$quillo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DQUILLO_WERROR=ON \
      "${extra[@]}" >"$log" 2>&1; then
    cat "$log"
    echo "Configuring failed (log: $log)." >&2
    return 1
  fi
  echo "== Building in $build_dir"
  if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$build_dir" --target "${targets[@]}"
  else
    cmake --build "$build_dir"
  fi
}
