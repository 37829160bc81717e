#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only when some are missing. Each one
# is used by the build, the tests or the benchmark:
#   cmake make                    the three build trees (Makefile)
#   clang libclang-rt-14-dev      the sanitizer and host trees; ASan, UBSan and libFuzzer runtimes
#   python3                       the artwork (tools/make_artwork.py), the layer check
#   g++-mingw-w64-i686            the setup and every 32-bit program
#   g++-mingw-w64-x86-64          the 64-bit application stand-in
#   wine wine32:i386 wine64 xvfb  the Windows tests and the demo, on a private X display
#   osslsigncode openssl          signing the packages (vx-sign), test certificates, package checks
#   libssl-dev                    vx-sign
#   zlib1g-dev libzopfli-dev      vx-pack, the decoder's reference streams and benchmark
#   googletest                    GoogleTest's sources, cross-built for the Windows tests
#   libgtest-dev                  GoogleTest for the sanitizer tree
#   libz-mingw-w64-dev            zlib built for mingw: the decoder benchmark's reference under Wine (bench/)
set -euo pipefail
packages=(
  cmake make clang libclang-rt-14-dev python3
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
  wine wine32:i386 wine64 xvfb
  osslsigncode openssl libssl-dev zlib1g-dev libzopfli-dev
  googletest libgtest-dev libz-mingw-w64-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo dpkg --add-architecture i386
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
