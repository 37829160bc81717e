#!/usr/bin/env bash
# Runs a Windows program as on a screen of another resolution: in a prefix that holds a copy of the
# project prefix's settings with the logical resolution changed, sharing its drive C.
#   at_dpi.sh DPI PROGRAM [ARGUMENTS...]
set -euo pipefail
dpi=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/wine-env.sh"
base=$WINEPREFIX
copy="$base-dpi$dpi"
rm -rf "$copy"
mkdir -p "$copy"
cp -a "$base"/*.reg "$copy"/
[ -e "$base/.update-timestamp" ] && cp -a "$base/.update-timestamp" "$copy"/
ln -s "$base/drive_c" "$copy/drive_c"
cp -a "$base/dosdevices" "$copy"/
# The resolution is kept for the user and for the machine; each process reads it as it starts.
sed -i "s/\"LogPixels\"=dword:[0-9a-fA-F]*/\"LogPixels\"=dword:$(printf '%08x' "$dpi")/" "$copy/user.reg" "$copy/system.reg"
export WINEPREFIX=$copy
rc=0
wine "$@" || rc=$?
wineserver -k 2>/dev/null || true
exit $rc
