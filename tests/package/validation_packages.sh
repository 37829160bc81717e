#!/usr/bin/env bash
# Makes the packages that the validation tests check, with the build-machine tools:
#
#   validation_packages.sh TOOLS_DIR SOURCE_DIR STUB_EXE OUTDIR
#
# TOOLS_DIR holds vx-pack, vx-sign and vx-tamper; STUB_EXE is the PE image that plays the setup
# program. OUTDIR receives the packages, their MD5 digests in digests.txt ("NAME HEX", upper
# case, computed here independently of the program under test) and a stamp file.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: $0 TOOLS_DIR SOURCE_DIR STUB_EXE OUTDIR" >&2; exit 2; }
tools=$1 source=$2 stub=$3 out=$4
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$source/tools/certs/make-test-certs.sh" "$work/certs"

printf '{\\rtf1\\ansi Test licence of the validation packages.\\par}\n' >"$work/license.rtf"
for i in $(seq 1 200); do echo "line $i of the notes that compress well"; done >"$work/notes.txt"
printf 'foreign payload\n' >"$work/foreign.txt"

"$tools/vx-pack" build "$stub" "$out/unsigned.exe" license.rtf="$work/license.rtf" notes.txt="$work/notes.txt" \
  "stub.exe,32=$stub"

sign() {  # signer name-option in out
  local signer=$1 in=$3 out_file=$4
  local name_args=(--name "$2")
  [ "$2" = "-" ] && name_args=(--no-name)
  "$tools/vx-sign" sign --cert "$work/certs/$signer.pem" --key "$work/certs/$signer.key" \
    --chain "$work/certs/ca.pem" "${name_args[@]}" "$in" "$out_file"
}

sign norvane "Valmox 2 Setup" "$out/unsigned.exe" "$out/good.exe"
sign delmarch "Valmox 2 Setup" "$out/unsigned.exe" "$out/delmarch.exe"
sign norvane-lower "Valmox 2 Setup" "$out/unsigned.exe" "$out/lower-cn.exe"
sign other-cn "Valmox 2 Setup" "$out/unsigned.exe" "$out/other-cn.exe"
sign other-country "Valmox 2 Setup" "$out/unsigned.exe" "$out/other-country.exe"
sign norvane "Valmox 2 Setup Beta" "$out/unsigned.exe" "$out/other-name.exe"
sign norvane "valmox 2 setup" "$out/unsigned.exe" "$out/lower-name.exe"
sign norvane - "$out/unsigned.exe" "$out/no-name.exe"

"$tools/vx-tamper" flip-byte "$out/good.exe" "$out/changed-byte.exe"
# The start field is moved before signing, so that only the archive is wrong: one byte back
# puts the first entry on the zero padding of the image, a name length of 0.
"$tools/vx-tamper" shift-start "$out/unsigned.exe" "$work/bad-start.exe" -1
sign norvane "Valmox 2 Setup" "$work/bad-start.exe" "$out/bad-start.exe"
"$tools/vx-tamper" hide-archive "$out/good.exe" "$out/hidden-archive.exe" license.rtf="$work/foreign.txt"

(cd "$out" && for f in *.exe; do echo "$f $(md5sum "$f" | cut -d' ' -f1 | tr a-f A-F)"; done) >"$out/digests.txt"
touch "$out/stamp"
