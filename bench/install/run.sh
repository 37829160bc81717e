#!/usr/bin/env bash
# Times the hidden per-user install of the demo and the large package under Wine against a
# do-nothing program, the signature check alone and, when makensis is installed, the peer
# installer (bench/install/measure.py says how). Run by hand after `make build`; not a test.
#
#   bash bench/install/run.sh [--runs N] [--pause SECONDS] [--only NAME,...]
#
# Builds the target install_bench in build/win32 (JOBS parallel jobs, default 2), installs into a
# scratch Wine prefix of its own (build/install-bench/wineprefix, made on first use) so that the
# test prefix never sees these installs, and starts a private Xvfb display when none is set.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# Wine keeps its per-user state under HOME; a bare environment may not set it.
export HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"

[ -f "$root/build/win32/CMakeCache.txt" ] || { echo "build/win32 is not configured: run make build first" >&2; exit 1; }
log=$root/build/install-bench/build.log
mkdir -p "$(dirname "$log")"
if ! cmake --build "$root/build/win32" -j"${JOBS:-2}" --target install_bench >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi

export WINEPREFIX=$root/build/install-bench/wineprefix
bash "$root/tools/wine-prefix.sh"
exec bash "$root/tools/with-display.sh" python3 "$here/measure.py" --prefix "$WINEPREFIX" "$@"
