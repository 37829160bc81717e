#!/usr/bin/env bash
# Runs every test: the native ones under the sanitizers (fuzzers included, each for a bounded
# time), then the Windows ones under Wine in the project's prefix with a private X display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
jobs=${JOBS:-$(nproc)}
source "$here/wine-env.sh"
bash "$here/wine-prefix.sh" || exit 1
status=0
echo "== native tests (ASan, UBSan) and fuzzers"
(cd "$root/build/asan" && ctest --output-on-failure -j"$jobs") || status=1
echo "== Windows tests under Wine"
"$here/with-display.sh" bash -c "cd '$root/build/win32' && ctest --output-on-failure -j'$jobs'; rc=\$?; wineserver -k 2>/dev/null; exit \$rc" || status=1
exit $status
