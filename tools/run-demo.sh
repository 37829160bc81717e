#!/usr/bin/env bash
# The main job: runs the signed demo package under Wine as a user would start it and reports its
# exit code. From a terminal it runs with its console log (press Enter to close it at the end);
# without one it runs hidden, so that nothing waits for a key nobody can press.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# Wine keeps its per-user state under HOME; a bare CI environment may not set it.
export HOME="${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}"
root=$(cd "$here/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
bash "$here/wine-prefix.sh" || exit 1
package="$root/build/win32/bin/valmox2-setup-demo.exe"
[ -f "$package" ] || { echo "No demo package: run 'make build' first" >&2; exit 1; }
if [ -t 0 ] && [ -t 1 ]; then default_args="--console"; else default_args="--hidden"; fi
args=${DEMO_ARGS:-$default_args}
echo "Running $(basename "$package") $args under Wine (prefix $WINEPREFIX)"
"$here/with-display.sh" bash -c "'$here/wine-run.sh' '$package' $args; echo \$? > '$root/build/demo-exit-code'; wineserver -w"
rc=$(cat "$root/build/demo-exit-code" 2>/dev/null || echo "?")
case "$rc" in
  0) meaning="the job finished successfully" ;;
  102) meaning="the command line was rejected" ;;
  105) meaning="the package failed validation" ;;
  106) meaning="the file-system redirection could not be switched off" ;;
  107) meaning="license.rtf could not be extracted" ;;
  250) meaning="the package is genuine and its licence was read; no installation was made (the install wizard is not part of this build yet)" ;;
  *) meaning="see the exit codes in README.md" ;;
esac
echo "Setup ended with exit code $rc: $meaning"
case "$rc" in 0|250) exit 0 ;; *) exit 1 ;; esac
