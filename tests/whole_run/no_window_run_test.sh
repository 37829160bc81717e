#!/usr/bin/env bash
# Runs that ask nobody, started where no window can be made: the real setup under Wine without an X
# display (a service, or a session without a desktop, has none either). The hidden run and the
# elevated copy's settings-file run, whichever mode its settings name, must install without a
# window, say so in the log, and end with 0. Each installation is removed again by its uninstaller.
#   no_window_run_test.sh BIN_DIR
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tools/wine-env.sh"
scratch=$(mktemp -d /tmp/vx-no-window.XXXXXX)
installed=
remove_installation() {
  [ -n "$installed" ] || return 0
  env -u DISPLAY wine "$installed\\uninstall.exe" /S >/dev/null 2>&1 || true
  installed=
}
trap 'remove_installation; rm -rf "$scratch"' EXIT

failures=0
fail() { echo "FAILED ($1): $2" >&2; failures=$((failures + 1)); }

run_case() {  # name, then the setup's arguments
  local name=$1
  shift
  local log=$scratch/$name.log rc=0
  timeout 120 env -u DISPLAY wine "$bin/valmox2-setup-demo.exe" "$@" --log "$(winepath -w "$log")" >/dev/null 2>&1 || rc=$?
  # The folder the installation went to, from the log's last step.
  installed=$(sed -n 's/.* 2 Saving uninstallation details to \(.*\)\\uninstall\.dat \.\.\..*/\1/p' "$log" | tr -d '\r')
  [ "$rc" = 0 ] || fail "$name" "exit code $rc"
  grep -q " 2 No window can be created; installing without one"$'\r'"$" "$log" || fail "$name" "no line saying why it installs without a window"
  if [ -z "$installed" ] || [ ! -f "$(winepath -u "$installed\\valmox2.exe")" ]; then fail "$name" "nothing installed"; fi
  [ "$failures" = 0 ] || { echo "--- log of $name:" >&2; cat "$log" >&2; }
  remove_installation
}

settings() {  # ui.mode -> a settings file as the hand-over writes it, for the current user's folder
  local file=$scratch/valmox2-setup-00000000deadbeef.ini
  printf '\xEF\xBB\xBF\r\ninstall.as_admin 0\r\ninstall.path %s\r\nui.mode %s\r\n' \
    "$(winepath -w "$scratch")\\Valmox 2" "$1" >"$file"
  winepath -w "$file"
}

run_case hidden-run -Q --as-user
run_case copy-of-a-wizard --elevating --install "$(settings 1)"
run_case copy-of-an-express-run --elevating --install "$(settings 2)"
wineserver -w
[ "$failures" != 0 ] || echo "every run installed without a window"
exit $((failures > 0))
