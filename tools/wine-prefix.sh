#!/usr/bin/env bash
# Creates the project's Wine prefix once: 64-bit by default (the setup runs under WOW64, as on
# 64-bit Windows), or 32-bit with WINEARCH=win32 and another WINEPREFIX.
#
# A prefix for another Windows version (the tests for Windows XP and 7): VX_PREFIX_FROM names an
# existing prefix to copy and VX_WINDOWS_VERSION the version the copy reports (winecfg's names:
# winxp, win7, ...). The copy is made afresh each time; the system DLL folders, 1.2 of the 1.3 GB
# and written by nothing but Wine's own prefix update, are hard links to the original's files.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/wine-env.sh"

if [ -n "${VX_PREFIX_FROM:-}" ]; then
  base=$VX_PREFIX_FROM
  [ -f "$base/system.reg" ] || { echo "No Wine prefix to copy at $base" >&2; exit 1; }
  [ "$(cd "$base" && pwd)" != "$(mkdir -p "$WINEPREFIX" && cd "$WINEPREFIX" && pwd)" ] ||
    { echo "A prefix cannot be copied onto itself" >&2; exit 1; }
  echo "Copying Wine prefix $base to $WINEPREFIX${VX_WINDOWS_VERSION:+ ($VX_WINDOWS_VERSION)}"
  WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX/drive_c/windows"
  shopt -s dotglob nullglob
  # The registry files are replaced whole by the server (written aside, then renamed), so a copy
  # made while the original's server runs is one state or the next, never half of each.
  for entry in "$base"/*; do
    case $(basename "$entry") in
      drive_c|wineserver|*.lock) ;;
      *) cp -a "$entry" "$WINEPREFIX/" ;;
    esac
  done
  for entry in "$base/drive_c"/*; do
    [ "$(basename "$entry")" = windows ] || cp -a "$entry" "$WINEPREFIX/drive_c/"
  done
  for entry in "$base/drive_c/windows"/*; do
    case $(basename "$entry") in
      system32|syswow64|winsxs) cp -al "$entry" "$WINEPREFIX/drive_c/windows/" ;;
      *) cp -a "$entry" "$WINEPREFIX/drive_c/windows/" ;;
    esac
  done
  if [ -n "${VX_WINDOWS_VERSION:-}" ]; then
    wine winecfg /v "$VX_WINDOWS_VERSION" >/dev/null 2>&1
    wineserver -w
  fi
  [ -f "$WINEPREFIX/system.reg" ] || { echo "Wine prefix copy failed" >&2; exit 1; }
  exit 0
fi

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Creating Wine prefix $WINEPREFIX ${WINEARCH:+($WINEARCH)}"
  mkdir -p "$(dirname "$WINEPREFIX")"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w
fi
[ -f "$WINEPREFIX/system.reg" ] || { echo "Wine prefix creation failed" >&2; exit 1; }
