#!/usr/bin/env bash
# Runs a Windows program under the project's own Wine prefix.
# WINEPREFIX defaults to build/wineprefix (made by tools/wine-prefix.sh); DISPLAY must already point at an X server.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"
exec wine "$@"
