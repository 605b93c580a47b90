#!/bin/sh
# Writes a screenshot of the demo medium's menu: stages the medium from the win64 build, starts its
# Setup.exe under Wine in a virtual desktop on the current X display, waits for the window, captures
# it with its frame, closes the program through its exit button and writes the PNG. Given a Setup.ini
# and its window title, the medium runs with that configuration instead of the demo's. At another DPI
# it runs through scripts/run-at-dpi.sh (make screenshot-dpi), which sets SCREENSHOT_DPI.
# Usage: screenshot.sh OUT.png [SETUP_INI TITLE]
set -eu
if [ $# -ne 1 ] && [ $# -ne 3 ]; then
  echo "usage: $0 OUT.png [SETUP_INI TITLE]" >&2
  exit 2
fi
out="$1"
ini="${2:-}"
case "$ini" in /*|"") ;; *) ini="$PWD/$ini" ;; esac
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
cd "$(dirname "$0")/.."
build=build/win64
wine_run="$build/wine-run"
# The English window title of the demo medium (txtTitle of Texts_engb), used to find the window.
title="${3:-Welcome to the Quendra demo medium}"

medium=$(scripts/stage-demo.sh "$build")
if [ -n "$ini" ]; then
  cp "$ini" "$medium/Setup.ini"
fi
# The first language shows when no choice is stored; a demo run may have stored another one.
"$wine_run" reg delete 'HKCU\Software\Quendra\TulvoSetupShell' /v Language /f >/dev/null 2>&1 || true
setup=$("$wine_run" winepath -w "$PWD/$medium/Setup.exe" | tr -d '\r')

# The virtual desktop's size: SCREENSHOT_DESKTOP, else 1024 x 768.
"$wine_run" explorer "/desktop=SetupShot,${SCREENSHOT_DESKTOP:-1024x768}" "$setup" >/dev/null 2>&1 &
desktop_pid=$!

# The window's absolute position and size on the display, as X Y W H.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                           /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print x, y, w, h}'
}

# Ends the program as a user would: a click on its exit button at the bottom right (88 x 25 px from the
# corner at 96 DPI, SCREENSHOT_DPI scales it), then, if it is still there, on the close box of its
# frame. Waits for the desktop process that this script started.
close_setup() {
  set -- $(geometry "$window")
  dpi=${SCREENSHOT_DPI:-96}
  xdotool mousemove $(($1 + $3 - 88 * dpi / 96)) $(($2 + $4 - 25 * dpi / 96)) click 1
  tries=0
  while kill -0 $desktop_pid 2>/dev/null && [ $tries -lt 10 ]; do
    sleep 1
    tries=$((tries + 1))
  done
  if kill -0 $desktop_pid 2>/dev/null; then
    xdotool mousemove $(($1 + $3 - 12 * dpi / 96)) $(($2 + 10 * dpi / 96)) click 1
    sleep 3
  fi
  if kill -0 $desktop_pid 2>/dev/null; then
    echo "screenshot: Setup.exe did not close; close its window by hand" >&2
    return 1
  fi
  wait $desktop_pid || true
}

window=""
tries=0
while [ -z "$window" ] && [ $tries -lt 60 ]; do
  sleep 1
  tries=$((tries + 1))
  # The application's hidden window carries the same title; only the shown one counts.
  window=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -n 1 || true)
  if ! kill -0 $desktop_pid 2>/dev/null; then
    break
  fi
done
if [ -z "$window" ]; then
  echo "screenshot: the window \"$title\" did not appear" >&2
  exit 1
fi
# Pointer off the window, so that no entry shows its hover colour; then let the window finish painting.
xdotool mousemove 0 0
sleep 2
mkdir -p "$(dirname "$out")"
if ! import -window "$window" "$out"; then
  close_setup || true
  exit 1
fi
close_setup
echo "screenshot: wrote $out"
