#!/usr/bin/env bash
# Makes the package variants that the whole-run tests of the setup program need, from one setup
# executable and the demo payload. All variants but "unsigned" carry a SHA-256 Authenticode
# signature by a throwaway test certificate (tools/certs/make-test-certs.sh).
#
#   make-test-packages.sh SETUP_EXE OUTDIR [--tools DIR] [--payload DIR] [--certs DIR] [--base FILE]
#
#   --tools DIR    vx-pack, vx-sign and vx-tamper (default: build/host/bin of this checkout)
#   --payload DIR  holds valmox2.exe, x64/valmox2.exe and uninstall.exe (default: SETUP_EXE's folder)
#   --certs DIR    test certificates, made there when missing (default: OUTDIR/certs)
#   --base FILE    the unsigned package, already built from SETUP_EXE and the demo payload
#                  (saves packing it again)
#
# OUTDIR/<variant>.exe:
#   good                    signer "Norvane SA" (CH), program name "Valmox 2 Setup"
#   unsigned                no signature at all
#   changed-byte            good, then one archive byte changed (the file digest no longer matches)
#   other-program-name      program name "Valmox 2 Setup Beta"
#   lowercase-program-name  program name "valmox 2 setup"
#   no-program-name         no program name attribute
#   other-cn                signer "Tessaro AG" (CH)
#   other-country           signer "Norvane SA" (DE)
#   lowercase-cn            signer "norvane sa" (CH)
#   delmarch                signer "Delmarch SA" (CH)
#   bad-start-field         archive start field one byte too far, then signed
#   hidden-archive          good, then a foreign archive (entries "license.rtf" and "_foreign.txt")
#                           hidden in a grown certificate table; the signature still verifies
#   no-license              genuine and signed like good, but its archive lacks "license.rtf"
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

usage() { sed -n '5,12p' "$0" >&2; exit 2; }
[ $# -ge 2 ] || usage
setup=$1
out=$2
shift 2
tools=$root/build/host/bin
payload=$(dirname "$setup")
certs=
base=
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --tools) tools=$2 ;;
    --payload) payload=$2 ;;
    --certs) certs=$2 ;;
    --base) base=$2 ;;
    *) usage ;;
  esac
  shift 2
done
certs=${certs:-$out/certs}
mkdir -p "$out"

[ -f "$certs/norvane.pem" ] || bash "$here/certs/make-test-certs.sh" "$certs"

entries=(
  "license.rtf=$root/demo/license.rtf"
  "license-sha2.txt=$root/demo/license-sha2.txt"
  "license-xxhash.txt=$root/demo/license-xxhash.txt"
  "license-qrcode.txt=$root/demo/license-qrcode.txt"
  "valmox2.exe,32=$payload/valmox2.exe"
  "valmox2.exe,64=$payload/x64/valmox2.exe"
  "uninstall.exe=$payload/uninstall.exe"
)
if [ -n "$base" ]; then
  cp "$base" "$out/unsigned.exe"
else
  "$tools/vx-pack" build "$setup" "$out/unsigned.exe" "${entries[@]}"
fi
"$tools/vx-pack" verify "$out/unsigned.exe" "${entries[@]}"

sign() {  # signer name-option... in out
  local signer=$1
  shift
  "$tools/vx-sign" sign --cert "$certs/$signer.pem" --key "$certs/$signer.key" --chain "$certs/ca.pem" "$@"
}

sign norvane --name "Valmox 2 Setup" "$out/unsigned.exe" "$out/good.exe"
sign norvane --name "Valmox 2 Setup Beta" "$out/unsigned.exe" "$out/other-program-name.exe"
sign norvane --name "valmox 2 setup" "$out/unsigned.exe" "$out/lowercase-program-name.exe"
sign norvane --no-name "$out/unsigned.exe" "$out/no-program-name.exe"
sign other-cn --name "Valmox 2 Setup" "$out/unsigned.exe" "$out/other-cn.exe"
sign other-country --name "Valmox 2 Setup" "$out/unsigned.exe" "$out/other-country.exe"
sign norvane-lower --name "Valmox 2 Setup" "$out/unsigned.exe" "$out/lowercase-cn.exe"
sign delmarch --name "Valmox 2 Setup" "$out/unsigned.exe" "$out/delmarch.exe"

# Every entry but the licence text (zlib alone deflates them: only the missing name matters here).
no_license=()
for entry in "${entries[@]}"; do
  [ "${entry%%=*}" = license.rtf ] || no_license+=("$entry")
done
"$tools/vx-pack" build --zopfli-iterations 0 "$setup" "$out/no-license.unsigned.exe" "${no_license[@]}"
"$tools/vx-pack" verify "$out/no-license.unsigned.exe" "${no_license[@]}"
sign norvane --name "Valmox 2 Setup" "$out/no-license.unsigned.exe" "$out/no-license.exe"
rm -f "$out/no-license.unsigned.exe"

"$tools/vx-tamper" flip-byte "$out/good.exe" "$out/changed-byte.exe"

"$tools/vx-tamper" shift-start "$out/unsigned.exe" "$out/bad-start-field.unsigned.exe" 1
sign norvane --name "Valmox 2 Setup" "$out/bad-start-field.unsigned.exe" "$out/bad-start-field.exe"
rm -f "$out/bad-start-field.unsigned.exe"

printf '{\\rtf1\\ansi Foreign licence text: this archive was added after the package was signed.\\par}\r\n' \
  >"$out/foreign-license.rtf"
printf 'This entry belongs to a foreign archive.\r\n' >"$out/foreign.txt"
"$tools/vx-tamper" hide-archive "$out/good.exe" "$out/hidden-archive.exe" \
  "license.rtf=$out/foreign-license.rtf" "_foreign.txt=$out/foreign.txt"
# The signed archive must be out of a reader's sight and the foreign one in it.
"$tools/vx-pack" verify "$out/hidden-archive.exe" \
  "license.rtf=$out/foreign-license.rtf" "_foreign.txt=$out/foreign.txt"
"$tools/vx-pack" verify "$out/good.exe" "${entries[@]}"

# Digests taken here, on the build machine, for the tests to hold the setup's own digest against.
(cd "$out" && md5sum -- *.exe >digests.txt)
