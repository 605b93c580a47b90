#!/bin/sh
# scripts/make-disc-image.sh on the template medium (as it is, and with stand-ins for the files its
# snippets start, and the longest name and path the checker lets pass): the image lists every file under its own name
# (Joliet), carries the label, gives the same bytes again, whatever the files' times, and none is made
# from a medium with an error.
# Usage: disc_image_test.sh SOURCE_DIR SETUPCHECK WORK_DIR. Exit code 77: skipped (no xorriso).
set -u
src=$1
export SETUPCHECK="$2"
work=$3
script="$src/scripts/make-disc-image.sh"

if ! command -v xorriso >/dev/null 2>&1; then
  echo "SKIPPED: xorriso is not installed (apt-get install xorriso; scripts/install-deps.sh installs it)"
  exit 77
fi

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"

# The template as it is (its entries wait for their files) burns without a stand-in.
out=$(sh "$script" "$src/examples/template" "$work/template.iso" 2>&1)
status=$?
[ $status -eq 0 ] || fail "the bare template gave exit code $status: $out"
xorriso -indev "$work/template.iso" -find / -type f 2>/dev/null | grep -q "^'/Setup.ini'\$" ||
  fail "the bare template's image lacks Setup.ini"

medium="$work/medium"
cp -R "$src/examples/template" "$medium"
# The files the template's README names, and a document whose name keeps its case and blanks.
for f in Product/Setup.exe Product/x64/Setup.exe CAD/Setup.exe Docs/readme-engb.html Docs/readme-de.html \
  Docs/manual-engb.pdf Docs/manual-de.pdf "Docs/Release Notes (English).txt"; do
  mkdir -p "$medium/$(dirname "$f")"
  printf 'stand-in for %s\n' "$f" > "$medium/$f"
done

# A name of 64 characters in a path of 120, the most that Joliet holds and the checker lets pass.
longest="Deep/$(printf '%050d' 0)/$(printf '%060d' 0).txt"
mkdir -p "$medium/$(dirname "$longest")"
printf 'longest\n' > "$medium/$longest"

# The files as the image lists them (Joliet names, as Windows reads them) against the folder's.
listing() {
  xorriso -indev "$1" -find / -type f 2>/dev/null | sed -n "s|^'/\(.*\)'\$|\1|p" | sort
}

out=$(sh "$script" "$medium" "$work/a.iso" 2>&1)
status=$?
[ $status -eq 0 ] || fail "the template gave exit code $status: $out"
echo "$out" | grep -q "SHA-256 $(sha256sum "$work/a.iso" | cut -d' ' -f1)\$" || fail "no SHA-256 of the image: $out"
echo "$out" | grep -q "warning: .*Setup.exe is not beside Setup.ini" || fail "setupcheck's warnings are not shown: $out"
expected=$(cd "$medium" && find . -type f | sed 's|^\./||' | sort)
actual=$(listing "$work/a.iso")
[ -n "$expected" ] && [ "$expected" = "$actual" ] || fail "the image lists
$actual
where the folder holds
$expected"
xorriso -indev "$work/a.iso" -pvd_info 2>/dev/null | grep -q "^Volume Id *: PRODUCT_MEDIUM\$" ||
  fail "the label of autorun.inf is not the volume id"

# The same bytes: again after a while with new file times and the same SOURCE_DATE_EPOCH, and without
# it from the same folder.
SOURCE_DATE_EPOCH=1700000000 sh "$script" "$medium" "$work/b.iso" > /dev/null 2>&1 || fail "run b"
sleep 1
find "$medium" -exec touch -d '2021-03-04 05:06:07 UTC' {} +
SOURCE_DATE_EPOCH=1700000000 sh "$script" "$medium" "$work/c.iso" > /dev/null 2>&1 || fail "run c"
cmp -s "$work/b.iso" "$work/c.iso" || fail "the same SOURCE_DATE_EPOCH gave other bytes after the files' times changed"
sh "$script" "$medium" "$work/d.iso" > /dev/null 2>&1 || fail "run d"
sleep 1
sh "$script" "$medium" "$work/e.iso" > /dev/null 2>&1 || fail "run e"
cmp -s "$work/d.iso" "$work/e.iso" || fail "two runs on the same folder gave other bytes"
# Without SOURCE_DATE_EPOCH the newest file's time dates the volume, never today.
strings "$work/d.iso" | grep -q "20210304050607" || fail "the volume is not dated by the newest file"
if strings "$work/d.iso" | grep -q "$(date -u +%Y%m%d)"; then fail "the image carries today's date"; fi

# From the authors' kit: the checker beside the script is the one it takes.
mkdir -p "$work/kit"
cp "$script" "$SETUPCHECK" "$work/kit/"
out=$(env -u SETUPCHECK PATH=/usr/bin:/bin sh "$work/kit/make-disc-image.sh" "$medium" "$work/kit.iso" 2>&1) ||
  fail "the kit's script failed: $out"
echo "$out" | grep -q "checking $medium with $work/kit/setupcheck\$" || fail "the kit's script took another checker: $out"
cmp -s "$work/d.iso" "$work/kit.iso" || fail "the kit's script gave other bytes"

# The argument's label wins over autorun.inf's.
sh "$script" "$medium" "$work/f.iso" "CUSTOM LABEL" > /dev/null 2>&1 || fail "run f"
xorriso -indev "$work/f.iso" -pvd_info 2>/dev/null | grep -q "^Volume Id *: CUSTOM LABEL\$" ||
  fail "the label argument is not the volume id"
if sh "$script" "$medium" "$work/g.iso" "$(printf '%033d' 0)" > /dev/null 2>&1; then
  fail "a label of 33 characters was taken"
fi

# A medium with an error gives exit code 1 and no image.
printf 'x' > "$medium/Docs/what?.txt"
sh "$script" "$medium" "$work/h.iso" > "$work/h.log" 2>&1
status=$?
[ $status -eq 1 ] || fail "a medium with an error gave exit code $status"
grep -q "error: the name holds \"?\"" "$work/h.log" || fail "setupcheck's error is not shown: $(cat "$work/h.log")"
[ ! -e "$work/h.iso" ] || fail "an image was made of a medium with an error"

if [ $failures -eq 0 ]; then
  echo "disc image: passed"
  rm -rf "$work"
  exit 0
fi
exit 1
