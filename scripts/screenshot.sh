#!/bin/sh
# Writes a screenshot of the demo medium's menu: stages the medium from the win64 build, starts its
# Setup.exe under Wine in a virtual desktop on the current X display, waits for the window, captures
# it with its frame, closes the program and writes the PNG. Usage: screenshot.sh OUT.png
set -eu
if [ $# -ne 1 ]; then
  echo "usage: $0 OUT.png" >&2
  exit 2
fi
out="$1"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
cd "$(dirname "$0")/.."
build=build/win64
wine_run="$build/wine-run"
# The English window title of the demo medium (txtTitle of Texts_engb), used to find the window.
title="Welcome to the Quendra demo medium"

medium=$(scripts/stage-demo.sh "$build")
# The first language shows when no choice is stored; a demo run may have stored another one.
"$wine_run" reg delete 'HKCU\Software\Quendra\TulvoSetupShell' /v Language /f >/dev/null 2>&1 || true
setup=$("$wine_run" winepath -w "$PWD/$medium/Setup.exe" | tr -d '\r')

"$wine_run" explorer /desktop=SetupShot,1024x768 "$setup" >/dev/null 2>&1 &
desktop_pid=$!

window=""
tries=0
while [ -z "$window" ] && [ $tries -lt 60 ]; do
  sleep 1
  tries=$((tries + 1))
  window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1 || true)
done
if [ -z "$window" ]; then
  echo "screenshot: the window \"$title\" did not appear" >&2
  "$wine_run" taskkill /f /im Setup.exe >/dev/null 2>&1 || true
  wait $desktop_pid || true
  exit 1
fi
# Let the window finish painting before it is captured.
sleep 2
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"

# A close request, as the close box would send; forced only if the program does not end.
"$wine_run" taskkill /im Setup.exe >/dev/null 2>&1 || true
tries=0
while kill -0 $desktop_pid 2>/dev/null && [ $tries -lt 15 ]; do
  sleep 1
  tries=$((tries + 1))
done
if kill -0 $desktop_pid 2>/dev/null; then
  "$wine_run" taskkill /f /im Setup.exe >/dev/null 2>&1 || true
fi
wait $desktop_pid || true
echo "screenshot: wrote $out"
