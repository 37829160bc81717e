#!/usr/bin/env bash
# Makes throwaway code-signing certificates for test packages: a test root CA and signer
# certificates issued by it, each with its private key, into OUTDIR (a build directory; keys made
# here are never committed). Re-running replaces them.
#
#   make-test-certs.sh OUTDIR
#
# OUTDIR/ca.pem, ca.key            test root (CN "Valmox Test Root", C CH)
# OUTDIR/<signer>.pem, <signer>.key for each signer below:
#   norvane          CN "Norvane SA",  C "CH"   the expected signer
#   delmarch         CN "Delmarch SA", C "CH"   the other accepted company
#   norvane-lower    CN "norvane sa",  C "CH"   accepted name in other letter case
#   other-cn         CN "Tessaro AG",  C "CH"   a company that is not accepted
#   other-country    CN "Norvane SA",  C "DE"   right name, wrong country
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 OUTDIR" >&2; exit 2; }
out=$1
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
umask 077

days=3650
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days "$days" -keyout "$out/ca.key" -out "$out/ca.pem" \
  -subj "/C=CH/O=Valmox Test/CN=Valmox Test Root" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null

cat >"$work/signer.ext" <<'EXT'
basicConstraints=critical,CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
subjectKeyIdentifier=hash
authorityKeyIdentifier=keyid
EXT

serial=4096
make_signer() {  # name subject
  local name=$1 subject=$2
  serial=$((serial + 1))
  openssl req -new -newkey rsa:2048 -nodes -keyout "$out/$name.key" -out "$work/$name.csr" -subj "$subject" 2>/dev/null
  openssl x509 -req -in "$work/$name.csr" -CA "$out/ca.pem" -CAkey "$out/ca.key" -set_serial "$serial" \
    -days "$days" -sha256 -extfile "$work/signer.ext" -out "$out/$name.pem" 2>/dev/null
}

make_signer norvane       "/C=CH/O=Norvane SA/CN=Norvane SA"
make_signer delmarch      "/C=CH/O=Delmarch SA/CN=Delmarch SA"
make_signer norvane-lower "/C=CH/O=Norvane SA/CN=norvane sa"
make_signer other-cn      "/C=CH/O=Tessaro AG/CN=Tessaro AG"
make_signer other-country "/C=DE/O=Norvane SA/CN=Norvane SA"
chmod 644 "$out"/*.pem
