#!/bin/sh
# The preview's benchmark: SetupPreview.exe on a fresh copy of the demo medium under Wine, Setup.ini
# saved RUNS times with a new title, each time timed from the save to the window that shows it; prints
# each time and the median. Usage: bench-preview.sh [RUNS [BUILD_DIR]] (defaults 15 and build/win64).
# Expects the build tree's Setup.exe, DemoInstaller.exe, SetupPreview.exe and PreviewBench.exe (make
# bench-preview builds them) and an X display (scripts/with-display.sh).
set -eu
cd "$(dirname "$0")/.."
runs="${1:-15}"
build="${2:-build/win64}"
medium=$(scripts/stage-demo.sh "$build" "$build/bench-preview-medium")
# Timed stripped, as the kit ships it: Wine reads the debug records of a program built with them.
case "$build" in *win32*) strip=i686-w64-mingw32-strip ;; *) strip=x86_64-w64-mingw32-strip ;; esac
"$strip" -o "$medium/SetupPreview.exe" "$build/tools/preview/SetupPreview.exe"
timer="$build/tools/preview/PreviewBench.exe"
winpath() { "$build/wine-run" winepath -w "$PWD/$1" | tr -d '\r'; }
echo "bench-preview: $runs saves, after one warm-up save (Wine, $(basename "$build"))"
"$build/wine-run" "$(winpath "$timer")" "$runs" "$(winpath "$medium/SetupPreview.exe")" "$(winpath "$medium")" |
  tr -d '\r'
