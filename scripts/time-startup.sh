#!/bin/sh
# Measures the time from the start of Setup.exe under Wine until its window is on the screen, for the
# demo medium and for a generated medium of many entries (default 300, about 1 MB of UTF-16 text in two
# languages), each started RUNS times (default 5) in turn; prints every time and the median per medium.
# Usage: time-startup.sh [ENTRIES [RUNS]]. Needs the win64 build (Setup.exe, DemoInstaller.exe,
# StartupTimer.exe, which starts the program and watches for its window inside Wine), the native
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

timer=$("$build/wine-run" winepath -w "$PWD/$build/tools/startup-timer/StartupTimer.exe" | tr -d '\r')

# Seconds from the start of the process until a window of Setup.exe is shown; StartupTimer then closes
# it and waits for the end, so the single-instance guard never hands over to an earlier run.
# A run without a window within StartupTimer's two minutes counts as 120.
time_one() {
  t=$("$build/wine-run" "$timer" "$("$build/wine-run" winepath -w "$PWD/$1/Setup.exe" | tr -d '\r')" | tr -d '\r')
  echo "${t:-120}"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for medium in "$demo" "$large"; do time_one "$medium" >/dev/null; done  # warm the file cache
: >"$build/timing-demo.txt"
: >"$build/timing-large.txt"
i=0
while [ "$i" -lt "$runs" ]; do
  time_one "$demo" >>"$build/timing-demo.txt"
  time_one "$large" >>"$build/timing-large.txt"
  i=$((i + 1))
done
echo "demo medium ($(wc -c <"$demo/Setup.ini") bytes):" $(cat "$build/timing-demo.txt") "median" $(median <"$build/timing-demo.txt") s
echo "$entries entries ($(wc -c <"$large/Setup.ini") bytes):" $(cat "$build/timing-large.txt") "median" $(median <"$build/timing-large.txt") s
