#!/bin/sh
# Runs the Windows tests of one build tree under Wine: win64 (the default) under wine64, or win32
# under the 32-bit wine. Prints the summed case counts, then stops the prefix's wineserver so that
# nothing outlives the run. Usage: run-wine-tests.sh [win64|win32]
#
# The 32-bit tree first checks its release program file and the authors' kit (size, signing, the kit's
# files; no Wine needed; label "nowine"), then runs a tiny 32-bit program: a machine whose kernel runs
# no 32-bit code, or that lacks the 32-bit wine, gets one line saying that the 32-bit tests were
# skipped and why, and the run goes on. Where 32-bit programs run only through emulation (scripts/emulate-i386.sh), the tests are
# skipped the same way unless SETUP_WIN32_EMULATED=1 asks for them: they then take far longer, and
# each program may run an hour.
# What became of the suite (ran, or skipped and why) is left in build/<preset>/suite-status, from
# which `make test` prints its one line about the Windows suites.
cd "$(dirname "$0")/.." || exit 1
preset="${1:-win64}"
build="build/$preset"
status="$build/suite-status"
rm -f "$status"
export WINEPREFIX="$PWD/$build/wineprefix"
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

if [ "$preset" = win32 ]; then
  label="Windows tests (32-bit)"
  ctest --preset win32 -L nowine || exit 1
  if grep -qsx enabled /proc/sys/fs/binfmt_misc/status && grep -qsx enabled /proc/sys/fs/binfmt_misc/qemu-i386; then
    if [ "${SETUP_WIN32_EMULATED:-0}" != 1 ]; then
      echo "$label skipped: 32-bit programs run here only under emulation (qemu-i386), too slow for every run;" \
        "SETUP_WIN32_EMULATED=1 make test-win32 runs them"
      echo "skipped (only emulated here; SETUP_WIN32_EMULATED=1 runs it)" >"$status"
      exit 0
    fi
    # The first start builds the 32-bit prefix, which alone took 21 minutes emulated, and every test
    # program's start brings the prefix's services up again (about 10 minutes emulated). A lasting
    # server would save that, but its services keep CTest's output pipes open, and CTest never ends.
    limit=3600
  fi
  probe=$(timeout "${limit:-300}" "$build/wine-run" "$build/tests/win/probe/wine_probe.exe" 2>&1)
  case "$probe" in
    *"wine-probe: 32-bit programs run"*) ;;
    *)
      if [ ! -x /usr/lib/wine/wine ]; then
        why="the 32-bit wine is not installed (scripts/install-deps.sh installs wine32:i386)"
      elif printf '%s' "$probe" | grep -q "Exec format error"; then
        why="this machine's kernel does not run 32-bit programs (Exec format error)"
      else
        why="a 32-bit program did not run under wine: $(printf '%s' "$probe" | tail -n 1)"
      fi
      "$WINESERVER" -k 2>/dev/null
      echo "$label skipped: $why"
      echo "skipped ($why)" >"$status"
      exit 0
      ;;
  esac
  set -- -LE nowine ${limit:+--timeout "$limit"}
else
  label="Windows tests"
  set --
fi

rm -rf "$build/test-results" && mkdir -p "$build/test-results"
ctest --preset "$preset" "$@"
rc=$?
"$WINESERVER" -k 2>/dev/null
# The message box test's own prefix, with the guide's font replacements (tests/app/CMakeLists.txt).
WINEPREFIX="$PWD/$build/wineprefix-font-replacements" "$WINESERVER" -k 2>/dev/null
python3 scripts/test-summary.py "$label" "$build/test-results"
if [ $rc -eq 0 ]; then echo "run" >"$status"; else echo "run, failed" >"$status"; fi
exit $rc
