#!/usr/bin/env bash
# Checks that every test package variant is what its name says: signer, program name, whether the
# file digest verifies, and which archive a reader finds.
#
#   check-test-packages.sh TOOLS_DIR PACKAGES_DIR CA_PEM
set -uo pipefail
[ $# -eq 3 ] || { echo "usage: $0 TOOLS_DIR PACKAGES_DIR CA_PEM" >&2; exit 2; }
tools=$1
dir=$2
ca=$3
failures=0

fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# variant | signer CN | signer C | program name line | digest verifies | archive entries
cases=(
  "good|Norvane SA|CH|program name (unicode): Valmox 2 Setup|yes|7"
  "changed-byte|Norvane SA|CH|program name (unicode): Valmox 2 Setup|no|7"
  "other-program-name|Norvane SA|CH|program name (unicode): Valmox 2 Setup Beta|yes|7"
  "lowercase-program-name|Norvane SA|CH|program name (unicode): valmox 2 setup|yes|7"
  "no-program-name|Norvane SA|CH|program name: none|yes|7"
  "other-cn|Tessaro AG|CH|program name (unicode): Valmox 2 Setup|yes|7"
  "other-country|Norvane SA|DE|program name (unicode): Valmox 2 Setup|yes|7"
  "lowercase-cn|norvane sa|CH|program name (unicode): Valmox 2 Setup|yes|7"
  "delmarch|Delmarch SA|CH|program name (unicode): Valmox 2 Setup|yes|7"
  "bad-start-field|Norvane SA|CH|program name (unicode): Valmox 2 Setup|yes|unreadable"
  "hidden-archive|Norvane SA|CH|program name (unicode): Valmox 2 Setup|yes|2"
  "no-license|Norvane SA|CH|program name (unicode): Valmox 2 Setup|yes|6"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name cn country program verifies entries <<<"$entry"
  file=$dir/$name.exe
  shown=$("$tools/vx-sign" show "$file") || { fail "$name: no readable signature"; continue; }
  expected=$(printf '%s\nsigner CN: %s\nsigner C: %s' "$program" "$cn" "$country")
  [ "$shown" = "$expected" ] || fail "$name: signature shows '$shown'"
  if osslsigncode verify -CAfile "$ca" -in "$file" >/dev/null 2>&1; then got=yes; else got=no; fi
  [ "$got" = "$verifies" ] || fail "$name: signature verifies: $got"
  if listing=$("$tools/vx-pack" list "$file" 2>/dev/null); then
    got=$(($(wc -l <<<"$listing") - 1))
  else
    got=unreadable
  fi
  [ "$got" = "$entries" ] || fail "$name: archive entries: $got"
done

if "$tools/vx-sign" show "$dir/unsigned.exe" >/dev/null 2>&1; then
  fail "unsigned: has a signature"
fi
"$tools/vx-pack" list "$dir/unsigned.exe" >/dev/null || fail "unsigned: archive unreadable"

[ "$failures" -eq 0 ] && echo "all ${#cases[@]} signed variants and the unsigned one as expected"
exit $((failures != 0))
