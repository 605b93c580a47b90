#!/bin/sh
# Makes the disc image of a medium's folder, checked: setupcheck first (no image when it finds an
# error), then an ISO 9660 + Joliet image with xorriso, and the image's SHA-256.
#
# Usage: make-disc-image.sh MEDIUM_FOLDER OUT.iso [LABEL]
#
# The volume label is LABEL, else label= of the medium's autorun.inf, else the folder's name; it holds
# at most 32 characters (the ISO 9660 volume id; Windows shows the first 16, from the Joliet copy).
# Windows reads the Joliet names (up to 64 characters, case kept); Rock Ridge is left out, since
# Windows never reads it and it would only hide from Linux what Windows sees.
#
# The same folder and label give the same bytes: every file and folder and the volume are dated
# SOURCE_DATE_EPOCH, or the newest file's time when it is not set, entries are in name order, and
# nothing of the machine (owners, links, inode numbers) goes in.
#
# setupcheck is the one named by SETUPCHECK, else the one beside this script (the authors' kit), else
# the one of the build tree (build/native), else the one on PATH.
# Exit code: 0 image made, 1 setupcheck found errors, 2 wrong use or a tool missing or failing.
set -eu

fail() {
  echo "make-disc-image: $*" >&2
  exit 2
}

[ $# -ge 2 ] && [ $# -le 3 ] || fail "usage: make-disc-image.sh MEDIUM_FOLDER OUT.iso [LABEL]"
medium=$1
out=$2
[ -d "$medium" ] || fail "no such folder: $medium"

if ! command -v xorriso >/dev/null 2>&1; then
  fail "xorriso is not installed; on Debian or Ubuntu: apt-get install xorriso"
fi

here=$(cd "$(dirname "$0")" && pwd)
setupcheck=${SETUPCHECK:-}
if [ -z "$setupcheck" ]; then
  for candidate in "$here/setupcheck" "$here/../build/native/tools/setupcheck/setupcheck"; do
    if [ -x "$candidate" ]; then
      setupcheck=$candidate
      break
    fi
  done
fi
if [ -z "$setupcheck" ]; then
  setupcheck=$(command -v setupcheck 2>/dev/null) ||
    fail "setupcheck not found beside this script, in build/native or on PATH (or name it in SETUPCHECK)"
fi

# An image inside the folder would end up in itself.
medium_real=$(realpath "$medium")
case "$(realpath -m "$out")" in
  "$medium_real"/*) fail "$out lies inside the medium's folder; write the image elsewhere" ;;
esac

# label= of [autorun], in any case, from an ANSI, UTF-8 or UTF-16 file.
autorun_label() {
  file=$(find "$medium" -maxdepth 1 -type f -iname autorun.inf | sort | head -n 1)
  [ -n "$file" ] || return 0
  if [ "$(head -c 2 "$file" | od -An -tx1 | tr -d ' \n')" = fffe ]; then
    iconv -f UTF-16 -t UTF-8 "$file"
  else
    cat "$file"
  fi | tr -d '\r' | awk '
    /^[ \t]*\[/ { s = tolower($0); gsub(/[ \t\[\]]/, "", s); inside = (s == "autorun"); next }
    inside && index($0, "=") > 0 {
      key = tolower(substr($0, 1, index($0, "=") - 1)); gsub(/[ \t]/, "", key)
      if (key == "label") { v = substr($0, index($0, "=") + 1); gsub(/^[ \t]+|[ \t]+$/, "", v); print v; exit }
    }'
}

if [ $# -eq 3 ]; then
  label=$3
else
  label=$(autorun_label)
  [ -n "$label" ] || label=$(basename "$medium_real")
fi
[ "$(printf '%s' "$label" | wc -m)" -le 32 ] || fail "the label \"$label\" is longer than the 32 characters a volume label holds"

echo "make-disc-image: checking $medium with $setupcheck"
status=0
"$setupcheck" "$medium" || status=$?
case $status in
  0) ;;
  1)
    echo "make-disc-image: setupcheck found errors; no image made" >&2
    exit 1
    ;;
  *) fail "setupcheck could not check $medium (exit code $status)" ;;
esac

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  epoch=$SOURCE_DATE_EPOCH
else
  epoch=$(find "$medium" -type f -printf '%T@\n' | sort -n | tail -n 1 | cut -d. -f1)
  [ -n "$epoch" ] || epoch=0
fi
# ISO 9660 dates start in 1970 for xorriso's volume id time.
[ "$epoch" -ge 0 ] 2>/dev/null || fail "SOURCE_DATE_EPOCH is no number of seconds: $epoch"
uuid=$(date -u -d "@$epoch" +%Y%m%d%H%M%S00)

# xorriso adds a session to an image that exists; a new one starts from nothing.
rm -f "$out"
xorriso -no_rc -report_about SORRY -abort_on FAILURE \
  -rockridge off -joliet on -hardlinks off -acl off -xattr off -md5 off -disk_dev_ino off \
  -follow link \
  -volid "$label" \
  -volume_date uuid "$uuid" \
  -volume_date all_file_dates "=$epoch" \
  -iso_nowtime "=$epoch" \
  -outdev "stdio:$out" \
  -map "$medium_real" / \
  -commit -end || fail "xorriso could not write $out"

sum=$(sha256sum "$out" | cut -d' ' -f1)
echo "make-disc-image: $out, $(wc -c < "$out") bytes, label \"$label\", SHA-256 $sum"
