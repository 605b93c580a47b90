#!/bin/sh
# Opens the demo medium's menu: stages the medium from the win64 build and runs its Setup.exe under
# Wine in a virtual desktop (which draws window frames and captions) until the user closes it.
# Expects the win64 build to exist (make demo builds it) and an X display (scripts/with-display.sh).
set -eu
cd "$(dirname "$0")/.."
build=build/win64
medium=$(scripts/stage-demo.sh "$build")
setup=$("$build/wine-run" winepath -w "$PWD/$medium/Setup.exe" | tr -d '\r')
echo "demo: running $medium/Setup.exe; close its window to end the demo"
exec "$build/wine-run" explorer /desktop=SetupDemo,1024x768 "$setup"
