#!/bin/sh
# Setup.exe from a disc: the demo medium staged with this build's programs, made into an image by
# scripts/make-disc-image.sh, the image's files (taken out with osirrox) laid out as the CD-ROM drive
# D: of a Wine prefix of its own. e2e_tests' case StartsFromTheDiscImageOnACdRomDrive starts
# D:\Setup.exe and expects the menu; afterwards nothing on the drive may have changed.
# Usage: disc_e2e_test.sh SOURCE_DIR BUILD_DIR E2E_TESTS_EXE WORK_DIR. Exit code 77: skipped.
set -u
src=$1
build=$2
tests=$3
work=$4

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*"
  exit 1
}
command -v xorriso >/dev/null 2>&1 && command -v osirrox >/dev/null 2>&1 ||
  skip "xorriso is not installed (apt-get install xorriso; scripts/install-deps.sh installs it)"
# The image is checked by the native checker, which `make build` makes before the Windows trees.
SETUPCHECK=${SETUPCHECK:-$src/build/native/tools/setupcheck/setupcheck}
[ -x "$SETUPCHECK" ] || skip "no native setupcheck at $SETUPCHECK (make native builds it)"
export SETUPCHECK

rm -rf "$work"
mkdir -p "$work"
sh "$src/scripts/stage-demo.sh" "$build" "$work/medium" >/dev/null || fail "the demo medium could not be staged"
sh "$src/scripts/make-disc-image.sh" "$work/medium" "$work/demo.iso" >"$work/image.log" 2>&1 ||
  fail "no image: $(cat "$work/image.log")"
osirrox -indev "$work/demo.iso" -extract / "$work/disc" >"$work/extract.log" 2>&1 ||
  fail "the image could not be read back: $(cat "$work/extract.log")"
[ -f "$work/disc/Setup.exe" ] && [ -f "$work/disc/Setup.ini" ] || fail "the image lacks Setup.exe or Setup.ini"
chmod -R a-w "$work/disc"

# Every name, size and time on the drive, and every file's content.
snapshot() {
  (cd "$work/disc" && find . -printf '%y %p %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort)
}
snapshot >"$work/before"

# A prefix of its own, so that the drive is a CD-ROM drive from the first start of its Wine on and no
# other test's prefix changes.
SETUP_WINEPREFIX="$work/prefix"
export SETUP_WINEPREFIX
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
end_prefix() { WINEPREFIX="$SETUP_WINEPREFIX" "$WINESERVER" -k 2>/dev/null; }
trap end_prefix EXIT
"$build/wine-run" reg add 'HKLM\Software\Wine\Drives' /v d: /t REG_SZ /d cdrom /f >"$work/reg.log" 2>&1 ||
  fail "the drive type could not be set: $(cat "$work/reg.log")"
WINEPREFIX="$SETUP_WINEPREFIX" "$WINESERVER" -w
rm -f "$SETUP_WINEPREFIX/dosdevices/d:" "$SETUP_WINEPREFIX/dosdevices/d::"
ln -s "$work/disc" "$SETUP_WINEPREFIX/dosdevices/d:"

mkdir -p "$build/test-results"
results=$(printf 'Z:%s/test-results/e2e_disc.xml' "$build" | tr / '\\')
E2E_DISC_DRIVE=D: GTEST_OUTPUT="xml:$results" "$build/wine-run" "$tests" \
  --gtest_filter=SetupEndToEnd.StartsFromTheDiscImageOnACdRomDrive >"$work/run.log" 2>&1
status=$?
end_prefix
cat "$work/run.log"
[ $status -eq 0 ] || fail "Setup.exe from the drive failed (exit code $status)"
grep -q "^\[  PASSED  \] 1 test" "$work/run.log" && ! grep -q "SKIPPED" "$work/run.log" ||
  fail "the case did not run"

snapshot >"$work/after"
diff "$work/before" "$work/after" >"$work/changes" || fail "Setup.exe changed the drive:
$(cat "$work/changes")"

chmod -R u+w "$work"
rm -rf "$work"
echo "disc e2e: passed"
