#!/usr/bin/env bash
# Runs every test: the native ones under the sanitizers (fuzzers included, each for a bounded
# time), then the Windows ones under Wine in the project's prefix with a private X display.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Wine keeps its per-user state under HOME; a bare CI environment may not set it.
export HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
root=$(cd "$here/.." && pwd)
jobs=${JOBS:-$(nproc)}
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
bash "$here/wine-prefix.sh" || exit 1
status=0
echo "== native tests (ASan, UBSan) and fuzzers"
(cd "$root/build/asan" && ctest --output-on-failure -j"$jobs") || status=1
echo "== Windows tests under Wine"
"$here/with-display.sh" bash -c "cd '$root/build/win32' && ctest --output-on-failure -j'$jobs'; rc=\$?; wineserver -k 2>/dev/null; exit \$rc" || status=1
exit $status
