#!/usr/bin/env bash
# The main job: runs the signed demo package under Wine with its console log, as a user would
# start it, and reports its exit code.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
bash "$here/wine-prefix.sh" || exit 1
package="$root/build/win32/bin/valmox2-setup-demo.exe"
[ -f "$package" ] || package="$root/build/win32/bin/valmox2-setup.exe"
args=${DEMO_ARGS:---console}
echo "Running $(basename "$package") $args under Wine (prefix $WINEPREFIX)"
"$here/with-display.sh" bash -c "'$here/wine-run.sh' '$package' $args; rc=\$?; wineserver -w; echo \"Setup ended with exit code \$rc\"; exit \$rc"
