#!/usr/bin/env bash
# Rules of the package builder: which names it refuses, when it stores instead of deflating, that
# it will not append to an already signed executable, and how the tools read NAME=PATH.
#
#   check-pack.sh TOOLS_DIR SETUP_EXE SIGNED_EXE WORKDIR
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: $0 TOOLS_DIR SETUP_EXE SIGNED_EXE WORKDIR" >&2; exit 2; }
pack=$1/vx-pack
setup=$2
signed=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

printf 'some text that repeats, some text that repeats, some text that repeats\r\n' >"$work/text.txt"
: >"$work/empty.bin"
# A fixed key stream: no repetition for DEFLATE to find, the same bytes on every run.
head -c 8192 /dev/zero | openssl enc -aes-128-ctr -K 000102030405060708090a0b0c0d0e0f -iv 00000000000000000000000000000000 -nosalt \
  >"$work/incompressible.bin"
long=$(printf '%0128d' 0)

# name | expected exit code of build
names=(
  "license.rtf|0"
  "$long|0"
  "|1"
  "${long}x|1"
  "$(printf 'caf\xc3\xa9.txt')|1"
  "$(printf 'tab\there')|0"
)
for entry in "${names[@]}"; do
  name=${entry%|*}
  want=${entry##*|}
  "$pack" build "$setup" "$work/names.exe" "$name=$work/text.txt" 2>/dev/null
  got=$?
  [ "$got" = "$want" ] || fail "name '$name': exit $got, expected $want"
done

entries=("text.txt=$work/text.txt" "empty=$work/empty.bin" "random.bin=$work/incompressible.bin")
if "$pack" build "$setup" "$work/kinds.exe" "${entries[@]}"; then
  "$pack" verify "$work/kinds.exe" "${entries[@]}" || fail "kinds: round trip"
  kinds=$("$pack" list "$work/kinds.exe" | awk 'NR > 1 { print $4 "=" $1 }' | tr '\n' ' ')
  [ "$kinds" = "text.txt=1 empty=0 random.bin=0 " ] || fail "kinds: $kinds"
else
  fail "kinds: build"
fi

"$pack" build "$signed" "$work/signed.exe" "text.txt=$work/text.txt" 2>/dev/null && fail "signed setup accepted"

# NAME=PATH arguments, read alike by vx-pack and vx-tamper: split at the first '=', so a path may
# hold one; an argument without '=' is refused.
tamper=$1/vx-tamper
cp "$work/text.txt" "$work/eq=sign.txt"
"$pack" build "$setup" "$work/eq.exe" "eq.txt=$work/eq=sign.txt" || fail "vx-pack: path with '=' refused"
"$pack" verify "$work/eq.exe" "eq.txt=$work/eq=sign.txt" || fail "vx-pack: path with '=' not verified"
"$pack" build "$setup" "$work/bare.exe" "$work/text.txt" 2>/dev/null && fail "vx-pack: argument without '=' accepted"
"$tamper" hide-archive "$signed" "$work/hidden.exe" "eq.txt=$work/eq=sign.txt" || fail "vx-tamper: path with '=' refused"
"$pack" verify "$work/hidden.exe" "eq.txt=$work/eq=sign.txt" || fail "vx-tamper: hidden archive not as given"
"$tamper" hide-archive "$signed" "$work/bare.exe" "$work/text.txt" 2>/dev/null && fail "vx-tamper: argument without '=' accepted"

[ "$failures" -eq 0 ] && echo "package builder rules hold"
exit $((failures != 0))
