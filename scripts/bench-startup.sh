#!/bin/sh
# Start-up benchmark: the time from process start to the shown window, for Setup.exe on the demo
# medium against a bare Win32 program that registers a class and shows one window, alternating them
# under Wine, with the median of each and its ratio to the bare window. Between the two runs the bare
# window with what Setup.exe cannot start without (common controls 6, COM, one system combo box):
# the floor under Setup.exe's ratio. Usage: bench-startup.sh [RUNS [BUILD_DIR]] (defaults 15 and
# build/win64). Expects the build tree's Setup.exe, DemoInstaller.exe and the benchmark programs
# (make bench-startup builds them) and an X display (scripts/with-display.sh).
set -eu
cd "$(dirname "$0")/.."
runs="${1:-15}"
build="${2:-build/win64}"
medium=$(scripts/stage-demo.sh "$build")
# Every program is timed stripped, as a medium ships it: Wine reads the debug records of a program
# built with them at every start (about 17 ms of the x86-64 Setup.exe's 5 MB).
case "$build" in *win32*) strip=i686-w64-mingw32-strip ;; *) strip=x86_64-w64-mingw32-strip ;; esac
stripped="$build/bench-startup-stripped"
rm -rf "$stripped" && mkdir -p "$stripped"
"$strip" "$medium/Setup.exe"
for p in BareWindow BareWindowControls; do "$strip" -o "$stripped/$p.exe" "$build/tools/bench-startup/$p.exe"; done
bare="$stripped/BareWindow.exe"
controls="$stripped/BareWindowControls.exe"
timer="$build/tools/bench-startup/StartupTimer.exe"
winpath() { "$build/wine-run" winepath -w "$PWD/$1" | tr -d '\r'; }
echo "bench-startup: $runs alternating runs each, after one warm-up run (Wine, $(basename "$build"))"
"$build/wine-run" "$(winpath "$timer")" "$runs" "$(winpath "$bare")" "$(winpath "$controls")" \
  "$(winpath "$medium/Setup.exe")" | tr -d '\r'
WINEPREFIX="${SETUP_WINEPREFIX:-$PWD/$build/wineprefix}" "$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -k 2>/dev/null || true
