#!/bin/sh
# Lays out the authors' kit as scripts/kit-files.txt lists it: each file under STAGE at its name in
# the kit, the programs stripped as the release strips them. Signing and the zip are the caller's
# (scripts/make-release.sh, the kit's test).
# Usage: stage-kit.sh STAGE [WIN32_TREE [NATIVE_TREE]]   (trees default to build/win32, build/native)
set -eu
stage=${1:?usage: stage-kit.sh STAGE [WIN32_TREE [NATIVE_TREE]]}
root=$(cd "$(dirname "$0")/.." && pwd)
win32=${2:-$root/build/win32}
native=${3:-$root/build/native}

rm -rf "$stage"
mkdir -p "$stage"
grep -v '^[[:space:]]*\(#\|$\)' "$root/scripts/kit-files.txt" | while read -r name from; do
  case "$from" in
    win32:*) source="$win32/${from#win32:}" ;;
    native:*) source="$native/${from#native:}" ;;
    *) source="$root/$from" ;;
  esac
  if [ ! -f "$source" ]; then
    echo "stage-kit: $source is missing (the kit's $name; make release builds the programs)" >&2
    exit 1
  fi
  mkdir -p "$(dirname "$stage/$name")"
  case "$from" in
    win32:*) i686-w64-mingw32-strip -o "$stage/$name" "$source" ;;
    # The linker's build id is a hash over the debug records too, which name the build folder.
    native:*) strip --remove-section=.note.gnu.build-id -o "$stage/$name" "$source" ;;
    *) cp "$source" "$stage/$name" ;;
  esac
done
