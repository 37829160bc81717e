#!/usr/bin/env bash
# The setup program (and the uninstaller) must load on Windows XP and must not load DLLs by search path: it is a PE32
# GUI program for subsystem 4.0 or later up to 5.1, it imports statically only from the system's
# known DLLs, and only functions that XP already has.
#   imports_test.sh EXE ALLOWLIST
set -euo pipefail
exe=$1 allow=$2
dump=$(i686-w64-mingw32-objdump -p "$exe")
fail=0
grep -q "Magic.*(PE32)" <<<"$dump" || { echo "not a PE32 image"; fail=1; }
grep -q "Subsystem.*(Windows GUI)" <<<"$dump" || { echo "not a GUI program"; fail=1; }
major=$(awk '/MajorSubsystemVersion/{print $2}' <<<"$dump")
minor=$(awk '/MinorSubsystemVersion/{print $2}' <<<"$dump")
if [ "$major" -gt 5 ] || { [ "$major" -eq 5 ] && [ "$minor" -gt 1 ]; }; then
  echo "subsystem version $major.$minor: Windows XP refuses to load it"; fail=1
fi
# comctl32 is no known DLL, but the manifest names version 6 of it, which the loader takes from the
# side-by-side store before any search path is consulted.
known="advapi32.dll kernel32.dll user32.dll gdi32.dll shell32.dll ole32.dll msvcrt.dll comctl32.dll"
imports=$(awk '/DLL Name:/{dll=tolower($3)} /^\t[0-9a-f]+\t +[0-9]+  [A-Za-z_]/{print dll, $3}' <<<"$dump" | sort -u)
[ -n "$imports" ] || { echo "no imports read"; exit 1; }
for dll in $(awk '{print $1}' <<<"$imports" | sort -u); do
  case " $known " in *" $dll "*) ;; *) echo "imports from $dll, which is not a known DLL: load it at run time from the system folder"; fail=1 ;; esac
done
unlisted=$(comm -23 <(echo "$imports") <(grep -v '^#' "$allow" | sort -u))
if [ -n "$unlisted" ]; then
  echo "imports not known to exist on Windows XP (resolve them at run time, or list them after checking):"
  echo "$unlisted"
  fail=1
fi
[ $fail -eq 0 ] && echo "$(wc -l <<<"$imports") imports from $(awk '{print $1}' <<<"$imports" | sort -u | wc -l) known DLLs, all present on Windows XP"
exit $fail
