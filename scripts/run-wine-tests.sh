#!/bin/sh
# Runs the Windows tests under Wine, prints the summed case counts, then stops the prefix's wineserver
# so that nothing outlives the run.
cd "$(dirname "$0")/.." || exit 1
export WINEPREFIX="$PWD/build/win64/wineprefix"
rm -rf build/win64/test-results && mkdir -p build/win64/test-results
ctest --preset win64
rc=$?
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
"$WINESERVER" -k 2>/dev/null
python3 scripts/test-summary.py "Windows tests" build/win64/test-results
exit $rc
