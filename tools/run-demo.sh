#!/usr/bin/env bash
# The main job: installs the signed demo package under Wine and reports its exit code and where
# the application went. On a desktop (a display set, started from a terminal) the setup shows its
# wizard and the person installing chooses; otherwise it installs for the current user in a
# hidden run on a private display, so that nothing waits for a person who is not there.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
source "$here/wine-env.sh"
bash "$here/wine-prefix.sh" || exit 1
package="$root/build/win32/bin/valmox2-setup-demo.exe"
[ -f "$package" ] || { echo "No demo package: run 'make build' first" >&2; exit 1; }
if [ -n "${DISPLAY:-}" ] && [ -t 0 ] && [ -t 1 ]; then default_args=""; else default_args="--hidden --as-user"; fi
args=${DEMO_ARGS:-$default_args}
echo "Running $(basename "$package") ${args:-(the wizard)} under Wine (prefix $WINEPREFIX)"
"$here/with-display.sh" bash -c "'$here/wine-run.sh' '$package' $args; echo \$? > '$root/build/demo-exit-code'; wineserver -w"
rc=$(cat "$root/build/demo-exit-code" 2>/dev/null || echo "?")
case "$rc" in
  0) meaning="the job finished successfully" ;;
  102) meaning="the command line was rejected" ;;
  105) meaning="the package failed validation" ;;
  106) meaning="the file-system redirection could not be switched off" ;;
  107) meaning="license.rtf could not be extracted" ;;
  250) meaning="the installation failed and everything it changed was reversed (run with DEMO_ARGS='--console --express --as-user' from a terminal to see why)" ;;
  *) meaning="see the exit codes in README.md" ;;
esac
echo "Setup ended with exit code $rc: $meaning"
if [ "$rc" = 0 ]; then
  # For the user (the profile's Program Files) or for everyone (the system's program folders).
  installed=$(find "$WINEPREFIX/drive_c/users" "$WINEPREFIX/drive_c/Program Files" "$WINEPREFIX/drive_c/Program Files (x86)" \
    -maxdepth 4 -type d -name "Valmox 2" -path "*Program Files*" 2>/dev/null | head -n 1)
  [ -n "$installed" ] && echo "Installed into $installed: $(ls "$installed" | tr '\n' ' ')"
  echo "To remove it again: rm -rf '$WINEPREFIX' (the next run makes a fresh prefix)"
fi
case "$rc" in 0|250) exit 0 ;; *) exit 1 ;; esac
