#!/bin/sh
# Runs a Windows program of a build tree as on a screen of DPI dots per inch (120 is Windows' 125 %
# setting, 144 its 150 %, 192 its 200 %): in the Wine prefix that SETUP_WINEPREFIX names (made on first
# use), whose LogPixels it sets first, on a virtual display of its own of 3840 x 2160 (the screen of
# 200 %), so that a window laid out for that DPI has room, or of RUN_AT_DPI_SCREEN (WIDTHxHEIGHT). The prefix's Wine server is stopped at the end,
# so that nothing outlives the display. A PROGRAM that is no .exe is a command run as it is (a script
# that starts its programs with the same wine-run, such as screenshot.sh).
#
# Usage: run-at-dpi.sh WINE_RUN DPI PROGRAM [ARGS...]
# WINE_RUN is the build tree's wine-run; the exit code is the program's.
set -u
if [ $# -lt 3 ]; then
  echo "usage: $0 WINE_RUN DPI PROGRAM [ARGS...]" >&2
  exit 2
fi
if [ -z "${SETUP_WINEPREFIX:-}" ]; then
  echo "run-at-dpi: SETUP_WINEPREFIX must name a prefix of its own" >&2
  exit 2
fi
if [ -z "${RUN_AT_DPI_DISPLAY:-}" ]; then
  RUN_AT_DPI_DISPLAY=1 exec xvfb-run -a -s "-screen 0 ${RUN_AT_DPI_SCREEN:-3840x2160}x24 -nolisten tcp" "$0" "$@"
fi
wine_run=$1
dpi=$2
shift 2
# Wine reads the DPI from the user's desktop settings, and from the hardware profile where a
# program asks there; both say the same.
for key in 'HKCU\Control Panel\Desktop' 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts'; do
  "$wine_run" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 || {
    echo "run-at-dpi: could not set LogPixels in $key" >&2
    exit 1
  }
done
case "$1" in
  *.exe) "$wine_run" "$@" ;;
  *) "$@" ;;
esac
rc=$?
WINEPREFIX="$SETUP_WINEPREFIX" "$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -k 2>/dev/null
exit $rc
