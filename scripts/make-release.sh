#!/bin/sh
# Puts the release into dist/: the 32-bit Setup.exe (the one that ships) and the 64-bit one under
# x86-64/, both stripped, with their SHA-256 sums in dist/SHA256SUMS, and the authors' kit
# dist/setup-medium-kit-VERSION.zip. Expects the win32 and win64 builds of Setup.exe, the win32
# setupcheck.exe and the native setupcheck (make release builds them).
#
# Signing: with SIGN_PFX=file.pfx and SIGN_PASSWORD_FILE=file (the PFX password, first line) both
# programs and setupcheck.exe are signed with Authenticode (SHA-256), time-stamped by the RFC 3161
# server at SIGN_TIMESTAMP_URL when it is given. Without SIGN_PFX nothing is signed.
#
# Every file is the same from the same commit: the commit's time (SOURCE_DATE_EPOCH, from git unless
# set) is the kit's dates and the programs' PE time stamp (strip writes it, with the PE checksum; the
# link leaves the stamp empty), and the programs carry no build path.
set -eu
cd "$(dirname "$0")/.."

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
if [ -n "$(git status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "release: note: the working tree differs from its commit; these files are not that commit's" >&2
fi
version=$(sed -n 's/.*VALUE "FileVersion", "\([0-9.]*\)".*/\1/p' resources/setup_identity.rc.in)

rm -rf dist
mkdir -p dist/x86-64
i686-w64-mingw32-strip -o dist/Setup.exe build/win32/src/app/Setup.exe
x86_64-w64-mingw32-strip -o dist/x86-64/Setup.exe build/win64/src/app/Setup.exe
i686-w64-mingw32-strip -o dist/setupcheck.exe build/win32/tools/setupcheck/setupcheck.exe
# The linker's build id is a hash over the debug records too, which name the build folder.
strip --remove-section=.note.gnu.build-id -o dist/setupcheck build/native/tools/setupcheck/setupcheck

if [ -n "${SIGN_PFX:-}" ]; then
  for f in dist/Setup.exe dist/x86-64/Setup.exe dist/setupcheck.exe; do
    scripts/sign-program.sh "$f"
  done
fi

(cd dist && sha256sum Setup.exe x86-64/Setup.exe > SHA256SUMS)

kit="setup-medium-kit-$version"
python3 scripts/make-kit.py "dist/$kit.zip" "$kit" \
  Setup.exe=dist/Setup.exe \
  setupcheck.exe=dist/setupcheck.exe \
  setupcheck=dist/setupcheck \
  make-disc-image.sh=scripts/make-disc-image.sh \
  docs/medium-authors.md=docs/medium-authors.md \
  examples/template/Setup.ini=examples/template/Setup.ini \
  examples/template/autorun.inf=examples/template/autorun.inf \
  examples/template/README.md=examples/template/README.md
rm dist/setupcheck dist/setupcheck.exe
(cd dist && sha256sum "$kit.zip" >> SHA256SUMS)

for f in Setup.exe x86-64/Setup.exe "$kit.zip"; do
  echo "release: dist/$f $(wc -c < "dist/$f") bytes, SHA-256 $(sha256sum "dist/$f" | cut -d' ' -f1)"
done
echo "release: dist/SHA256SUMS (commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown))"
