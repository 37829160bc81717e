#!/usr/bin/env bash
# Runs a Windows program under the project's own Wine prefix.
# WINEPREFIX defaults to build/wineprefix (made by tools/wine-prefix.sh); DISPLAY must already point at an X server.
here=$(cd "$(dirname "$0")" && pwd)
# Wine keeps its per-user state under HOME; a bare CI environment may not set it.
export HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
export WINEPREFIX=${WINEPREFIX:-$here/../build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"winemenubuilder.exe=d;mscoree=d;mshtml=d"}
exec wine "$@"
