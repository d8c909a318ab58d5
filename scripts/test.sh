#!/usr/bin/env bash
# Installs what is needed, builds everything (application, crop model stand-in,
# 32-bit export plug-ins for Linux and for Windows) and runs every test.
#   scripts/test.sh          normal build
#   scripts/test.sh asan     the same under AddressSanitizer + UBSan
# Every run also checks the format of the changed C and C++ files and compiles
# the plug-in boundary headers as plain C. In CI (CI=true) the normal run goes
# on with the application's tests under AddressSanitizer + UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/setup.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
werror=()
[ "${CI:-}" = "true" ] && werror=(-DZARN_WERROR=ON)

# The format of the C and C++ files that changed: those the last commit
# changed against its first parent (for a merge, everything the merged branch
# changed), plus what is not committed yet. A clone without that parent (a
# shallow one, or the first commit) checks every tracked file.
scripts/check_format.sh

# The plug-in boundary is declared plain C: each header compiles as C99 on its
# own, 32-bit as the plug-ins are built.
for header in core/uxf_abi.h core/uxd_abi.h core/hostif.h; do
  printf '#include "%s"\nint main(void) { return 0; }\n' "$header" |
    gcc -m32 -std=c99 -pedantic -Wall -Wextra -Werror -fsyntax-only -Iplugins -x c - ||
    { echo "plugins/$header does not compile as plain C" >&2; exit 1; }
done
echo "The plug-in boundary headers compile as plain C"

cmake --preset "$preset" "${werror[@]}"
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs"

# In CI the application's tests also run under the sanitizers (the plug-ins'
# sanitizer run stays a run of "scripts/test.sh asan" by hand).
if [ "$preset" = default ] && [ "${CI:-}" = "true" ]; then
  cmake --preset asan "${werror[@]}"
  cmake --build --preset asan -j "$jobs"
  ctest --preset asan -j "$jobs"
fi

# The fuzz targets (clang's libFuzzer, ASan, UBSan), a few seconds each on
# their committed corpus; built with the normal run only.
if [ "$preset" = default ]; then
  cmake --preset fuzz "${werror[@]}"
  cmake --build --preset fuzz -j "$jobs"
  ctest --preset fuzz
fi

if [ -f plugins/CMakeLists.txt ]; then
  (cd plugins && cmake --preset "$preset" "${werror[@]}" &&
    cmake --build --preset "$preset" -j "$jobs")
  mode=$(cat "build/plugins-$preset/ux-run-mode.txt")
  echo "32-bit plug-in tests run $mode"
  (cd plugins && ctest --preset "$preset" -j "$jobs")
  echo "32-bit plug-in tests ran $mode"

  # The same plug-ins as 32-bit Windows DLLs (MinGW-w64), built everywhere;
  # their tests run under Wine where it runs 32-bit Windows programs, with
  # one X server for the dialogs. Not under the sanitizers.
  if [ "$preset" = default ]; then
    (cd plugins && cmake --preset win32 "${werror[@]}" && cmake --build --preset win32 -j "$jobs")
    wmode=$(cat build/plugins-win32/ux-run-mode.txt)
    if [ "$wmode" = "under Wine" ]; then
      echo "Windows plug-in tests run under Wine"
      (cd plugins && xvfb-run -a ctest --preset win32 -j "$jobs")
      echo "Windows plug-in tests ran under Wine"
    else
      # Only the checks of the DLLs' exports and imports, which need no Wine.
      (cd plugins && ctest --preset win32 -j "$jobs")
      echo "Windows plug-in tests were NOT run: ${wmode#not run: }"
    fi
  fi
fi
