#!/bin/sh
# Measures the time from the start of Setup.exe under Wine until its window is on the screen, for the
# demo medium and for a generated medium of many entries (default 300, about 1 MB of UTF-16 text in two
# languages), each started RUNS times (default 5) in turn; prints the median per medium and their ratio.
# Usage: time-startup.sh [ENTRIES [RUNS]]. Needs the win64 build (Setup.exe, DemoInstaller.exe,
# StartupTimer.exe of tools/bench-startup, which starts the programs and watches for their windows inside Wine), the native
# generator build/native/benchmarks/make_config, and an X display (scripts/with-display.sh). SETUP_EXE=path times another Setup.exe (an older build, say) on the same
# media. A figure, not a test: nothing here passes or fails on time.
set -eu
cd "$(dirname "$0")/.."
entries="${1:-300}"
runs="${2:-5}"
build=build/win64
gen=build/native/benchmarks/make_config
if [ ! -x "$gen" ]; then
  echo "time-startup: $gen is missing; cmake --build --preset native --target make_config" >&2
  exit 1
fi

demo=$(scripts/stage-demo.sh "$build" "$build/timing-demo")
large=$(scripts/stage-demo.sh "$build" "$build/timing-large")
"$gen" "$entries" "$large/Setup.ini"
if [ -n "${SETUP_EXE:-}" ]; then
  cp "$SETUP_EXE" "$demo/Setup.exe"
  cp "$SETUP_EXE" "$large/Setup.exe"
fi
# A medium is copied long before it is started: its configuration is not just written.
touch -d '1 hour ago' "$demo/Setup.ini" "$large/Setup.ini"

WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
export WINEPREFIX="${SETUP_WINEPREFIX:-$PWD/$build/wineprefix}"
"$build/wine-run" cmd /c exit >/dev/null 2>&1 || true  # builds the prefix on first use
"$WINESERVER" -p 2>/dev/null || true  # the server stays up, so no run pays for its start (or is up already)
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT

timer="$build/tools/bench-startup/StartupTimer.exe"
winpath() { "$build/wine-run" winepath -w "$PWD/$1" | tr -d '\r'; }
# StartupTimer alternates the two media, one warm-up run each, and prints both medians and their ratio.
echo "demo medium: $(wc -c <"$demo/Setup.ini") bytes; $entries entries: $(wc -c <"$large/Setup.ini") bytes"
"$build/wine-run" "$(winpath "$timer")" "$runs" "$(winpath "$demo/Setup.exe")" "$(winpath "$large/Setup.exe")" | tr -d '\r'
