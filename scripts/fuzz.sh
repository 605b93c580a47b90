#!/bin/sh
# Runs every fuzz target for FUZZ_SECONDS each (default 60) and prints one line per target: runs,
# coverage (edges, features), corpus size and findings. FUZZ_TARGETS chooses targets (default: all);
# FUZZ_NICE=19 runs them at the lowest priority, for long campaigns on a shared machine.
#
# Each target's corpus grows in build/fuzz/corpus/TARGET; it starts from the seeds in fuzz/seeds/TARGET
# and, staged into build/fuzz/seeds/TARGET, the conformance scripts and the demo medium's Setup.ini.
# A finding (crash, sanitizer report, leak, timeout, out-of-memory) is written to
# build/fuzz/findings/TARGET/ and the script ends with status 1 after the last target.
set -eu
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-"ini placeholders script assembly"}
niceness=${FUZZ_NICE:-0}
build=build/fuzz

test -f $build/build.ninja || cmake --preset fuzz >/dev/null
build_log=$build/build.log
mkdir -p $build
exes=""
for t in $targets; do exes="$exes fuzz_$t"; done
# shellcheck disable=SC2086
if ! cmake --build --preset fuzz --target $exes >"$build_log" 2>&1; then
    cat "$build_log"
    exit 1
fi

# Seeds from files that the repository keeps elsewhere, copied so that libFuzzer can read directories.
stage() {
    dir=$build/seeds/$1
    shift
    rm -rf "$dir"
    mkdir -p "$dir"
    for f in "$@"; do cp "$f" "$dir/"; done
}
stage ini examples/demo-medium/Setup.ini
stage placeholders
stage script tests/conformance/cases/*.pas
stage assembly

# Inputs longer than this are not generated; a parse per read keeps the configuration targets short.
max_len() {
    case $1 in
        ini) echo 2048 ;;
        placeholders) echo 1024 ;;
        *) echo 8192 ;;
    esac
}

status=0
for t in $targets; do
    corpus=$build/corpus/$t
    findings=$build/findings/$t
    log=$build/logs/$t-${seconds}s.log
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    dict=""
    test -f "fuzz/$t.dict" && dict="-dict=fuzz/$t.dict"
    # shellcheck disable=SC2086
    nice -n "$niceness" $build/fuzz/fuzz_$t -max_total_time="$seconds" -max_len="$(max_len "$t")" \
        -timeout=120 -report_slow_units=120 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" $dict \
        "$corpus" "fuzz/seeds/$t" "$build/seeds/$t" >"$log" 2>&1 || true
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    last=$(grep -E '^#[0-9]+' "$log" | tail -n 1)
    cov=$(echo "$last" | sed -n 's/.* cov: \([0-9]*\).*/\1/p')
    ft=$(echo "$last" | sed -n 's/.* ft: \([0-9]*\).*/\1/p')
    corp=$(echo "$last" | sed -n 's/.* corp: \([0-9]*\).*/\1/p')
    # Slow units are not findings: on a loaded machine the wall clock says little. A timeout (120 s, for
    # inputs that take a fraction of a second each) is.
    found=$(grep -cE 'Test unit written to .*/(crash|leak|timeout|oom)-' "$log" || true)
    line="runs ${runs:-0}, ${seconds}s, cov ${cov:-?} edges, ft ${ft:-?}, corpus ${corp:-?}, findings ${found}"
    if [ "$found" -gt 0 ] || [ -z "$runs" ]; then
        status=1
        line="$line  <- see $log"
        grep -E 'Test unit written to .*/(crash|leak|timeout|oom)-' "$log" | sed 's/^/    /' || true
    fi
    printf '%-13s %s\n' "$t:" "$line"
done
exit $status
