#!/bin/sh
# Puts the release programs into dist/: the 32-bit Setup.exe (the one that ships) and the 64-bit one
# under x86-64/, both stripped, with their SHA-256 sums in dist/SHA256SUMS. Expects the win32 and
# win64 builds of Setup.exe (make release builds them).
set -eu
cd "$(dirname "$0")/.."
rm -rf dist
mkdir -p dist/x86-64
i686-w64-mingw32-strip -o dist/Setup.exe build/win32/src/app/Setup.exe
x86_64-w64-mingw32-strip -o dist/x86-64/Setup.exe build/win64/src/app/Setup.exe
(cd dist && sha256sum Setup.exe x86-64/Setup.exe > SHA256SUMS)
for f in dist/Setup.exe dist/x86-64/Setup.exe; do
  echo "release: $f $(wc -c < "$f") bytes"
done
echo "release: dist/SHA256SUMS"
