#!/bin/bash
# Builds the libFuzzer targets with clang in build-fuzz, writes their seed
# corpora and runs every target for SECONDS (default 60), as many at once
# as there are cores (KV_FUZZ_JOBS to choose; KV_FUZZ_FLAGS adds libFuzzer
# flags, such as -max_len=65536). Fails on any crash, leak,
# timeout, out-of-memory or sanitizer report; the input that caused it is
# left in build-fuzz/artifacts/.
#
#   fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD="$ROOT/build-fuzz"

# One target, run by the loop below through xargs.
if [ "${1:-}" = "--one" ]; then
    target=$2
    seconds=$3
    corpora=("$BUILD/corpus/$target")
    if [ -d "$ROOT/fuzz/seeds/$target" ]; then
        corpora+=("$ROOT/fuzz/seeds/$target")
    fi
    dict=()
    if [ -s "$BUILD/fuzz/$target.dict" ]; then
        dict=("-dict=$BUILD/fuzz/$target.dict")
    fi
    mkdir -p "$BUILD/artifacts"
    # shellcheck disable=SC2086
    if "$BUILD/fuzz/kv_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$target-" ${KV_FUZZ_FLAGS:-} "${dict[@]}" \
        "${corpora[@]}" \
        >"$BUILD/logs/$target.log" 2>&1; then
        echo "fuzz: $target passed"
    else
        echo "fuzz: $target FAILED (build-fuzz/logs/$target.log)"
        exit 1
    fi
    exit 0
fi

SECONDS_PER_TARGET=${1:-60}
JOBS=${KV_FUZZ_JOBS:-$(nproc)}

CC=clang-14 CXX=clang++-14 cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV_FUZZ=ON -DKV_BUILD_TESTS=OFF >/dev/null
# Only the targets and their seed writer: the programs are not fuzzed.
cmake --build "$BUILD" --target kv_fuzz

# No target touches the real user's files; the files that the readers take
# by path live in memory where there is a tmpfs.
. ./scripts/private-env.sh
if [ -w /dev/shm ]; then
    TMPDIR=$(mktemp -d /dev/shm/kv-fuzz-XXXXXX)
fi
trap 'rm -rf "$KV_PRIVATE_ENV"; [ "$TMPDIR" = "$KV_PRIVATE_ENV/tmp" ] || rm -rf "$TMPDIR"' EXIT INT TERM

# Fast unwinding keeps the fuzzers quick; the leak suppressions compiled into
# the targets match fontconfig's caches from the first frame.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:fast_unwind_on_malloc=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="print_suppressions=0"

"$BUILD/fuzz/kv_fuzz_seeds" "$BUILD/corpus"

rm -rf "$BUILD/logs"
mkdir -p "$BUILD/logs"
targets=$(cat "$BUILD/fuzz/targets.txt")
echo "fuzz: $(echo "$targets" | wc -w) targets, ${SECONDS_PER_TARGET} s each, $JOBS at a time"
status=0
echo "$targets" | xargs -P "$JOBS" -I{} "$ROOT/fuzz/run.sh" --one {} "$SECONDS_PER_TARGET" || status=1

# What each target did, and the report of each one that failed.
for target in $targets; do
    log="$BUILD/logs/$target.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    echo "fuzz: $target: ${runs:-?} runs, ${speed:-?} per second"
    if grep -qE '^(==[0-9]+==ERROR|SUMMARY: |.*runtime error: )|ALARM: working on the last Unit|out-of-memory' "$log"; then
        status=1
        echo "----- $target -----"
        grep -E -A40 '==[0-9]+==ERROR|runtime error: |ALARM: working on the last Unit|out-of-memory' "$log" | head -n 60
        grep -E '^artifact_prefix|Test unit written to' "$log" || true
    fi
done
if [ "$status" -ne 0 ]; then
    echo "fuzz: FAILED"
    exit 1
fi
echo "fuzz: all targets passed"
