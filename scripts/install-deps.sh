#!/bin/sh
# Installs what a fresh Debian machine lacks to build and test every target:
# host compiler and CMake, mingw-w64 for 64- and 32-bit Windows, wine64, the 32-bit wine (wine32 of
# the i386 architecture, which this script adds to dpkg) for the 32-bit tests, Xvfb, GoogleTest (host
# package and the sources for the cross builds), Google Benchmark, ccache, the X tools that
# end-to-end checks and screenshots use, clang 14 with libFuzzer for the fuzz targets (their short
# run is part of `make test`), Lua 5.4, the yardstick of `make bench-peers`, osslsigncode with openssl for
# signing the release and its test, git for the commit whose time the release carries, and xorriso for
# the disc images of scripts/make-disc-image.sh and its test. Quiet, and a no-op when everything is
# present.
# Fonts: fontconfig and DejaVu (Latin, Greek, Cyrillic) and WenQuanYi Micro Hei, the smallest free face
# that holds Japanese, Chinese and Korean (about 5 MB installed; the Noto CJK set is about 90 MB), so
# that the Windows tests see real glyphs for every script a medium may carry. No face of the names the
# windows ask for: the tests show what a customer without them sees.
set -eu

PACKAGES="cmake ninja-build make g++ python3 ccache \
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-win32 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 \
  wine wine64 xvfb xauth xdotool x11-utils imagemagick \
  googletest libgtest-dev libgmock-dev libbenchmark-dev \
  clang-14 libfuzzer-14-dev libclang-rt-14-dev lua5.4 \
  fontconfig fonts-dejavu-core fonts-wqy-microhei \
  osslsigncode openssl git xorriso"
# The 32-bit wine comes from the i386 architecture of a 64-bit x86 system.
if [ "$(dpkg --print-architecture)" = amd64 ]; then
  PACKAGES="$PACKAGES wine32:i386"
fi

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
case "$missing" in
  *:i386*)
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      $SUDO dpkg --add-architecture i386
    fi
    ;;
esac
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
