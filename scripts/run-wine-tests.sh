#!/bin/sh
# Runs the Windows tests under Wine, then stops the prefix's wineserver so that nothing outlives the run.
cd "$(dirname "$0")/.." || exit 1
export WINEPREFIX="$PWD/build/win64/wineprefix"
ctest --preset win64
rc=$?
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
"$WINESERVER" -k 2>/dev/null
exit $rc
