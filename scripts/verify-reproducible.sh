#!/bin/sh
# Builds the release of the current commit twice, in two fresh clones at different paths, one after
# the other (so at different times) and with a different time zone and umask, and compares
# the files: both programs, the authors' kit and SHA256SUMS must be the same bytes. Prints each
# file's SHA-256 per build; exit code 0 when they are equal, 1 when any differs (the clones are then
# kept for a look).
#
# The compiler cache is off, so that each build compiles everything itself (both builds took 10 minutes
# on a quiet 2-core machine; on a busy one each took an hour). REPRODUCIBLE_CCACHE=1 is the quick check: both builds take their objects
# from the shared compiler cache (each clone as its base folder, so the entries of other trees of
# the same sources serve), and only the links, the stripping, the signing-free release steps and the
# kit run twice; a build path in an object is then not seen here, but the test suite's check that
# the stripped program names no build folder sees it.
# Usage: verify-reproducible.sh [folder for the clones, default a new one under /tmp]
set -eu
cd "$(dirname "$0")/.."
repo=$PWD
commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "reproducible: note: uncommitted changes are not part of the check; it builds commit $commit" >&2
fi
work=${1:-$(mktemp -d /tmp/setup-reproducible.XXXXXX)}
first="$work/a"
second="$work/second-build/at/another/path"

build() {  # build CLONE-FOLDER: a fresh clone of the commit, then its release
  git clone -q --no-hardlinks "$repo" "$1"
  git -C "$1" checkout -q --detach "$commit"
  echo "reproducible: building $commit in $1"
  if [ "${REPRODUCIBLE_CCACHE:-0}" = 1 ]; then
    cache="CCACHE_BASEDIR=$1 CCACHE_NOHASHDIR=1"
  else
    cache="CCACHE_DISABLE=1"
  fi
  # shellcheck disable=SC2086
  if ! (cd "$1" && env -u SIGN_PFX $cache nice make release) >"$1.log" 2>&1; then
    tail -n 30 "$1.log"
    echo "reproducible: the build in $1 failed (log: $1.log)"
    exit 1
  fi
}

build "$first"
# Not another locale: it changes only the compiler's messages, and the compiler cache would miss.
(umask 027 && export TZ=Pacific/Kiritimati && build "$second")

status=0
for f in Setup.exe x86-64/Setup.exe SHA256SUMS $(cd "$first/dist" && ls setup-medium-kit-*.zip); do
  a=$(sha256sum <"$first/dist/$f" | cut -d' ' -f1)
  b=$(sha256sum <"$second/dist/$f" 2>/dev/null | cut -d' ' -f1)
  if [ "$a" = "$b" ]; then
    echo "same      $a  $f"
  else
    echo "DIFFERENT $a  $f (first build)"
    echo "          ${b:-missing}  $f (second build)"
    status=1
  fi
done
if [ $status -eq 0 ]; then
  echo "reproducible: both builds of $commit gave the same bytes"
  rm -rf "$work"
else
  echo "reproducible: the builds differ; both are kept in $work"
fi
exit $status
