#!/usr/bin/env bash
# Creates the project's Wine prefix once: 64-bit by default (the setup runs under WOW64, as on
# 64-bit Windows), or 32-bit with WINEARCH=win32 and another WINEPREFIX.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating Wine prefix $WINEPREFIX ${WINEARCH:+($WINEARCH)}"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
[ -f "$WINEPREFIX/system.reg" ] || { echo "Wine prefix creation failed" >&2; exit 1; }
