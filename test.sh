#!/bin/sh
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs every test under a virtual X display,
# then runs the fuzz targets for a minute each (KV_SKIP_FUZZ=1 skips them).
set -eu
cd "$(dirname "$0")"

./scripts/install-deps.sh

BUILD=build-test
cmake -S . -B "$BUILD" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
    -DKV_SANITIZE=ON -DKV_WERROR=ON -DKV_BUILD_TESTS=ON -DKV_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD"

# No test touches the real user's files.
. ./scripts/private-env.sh
trap 'rm -rf "$KV_PRIVATE_ENV"' EXIT INT TERM

# Any sanitizer report fails the test that caused it.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="print_suppressions=0"

xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" "$@"

if [ "${KV_SKIP_FUZZ:-0}" != "1" ]; then
    ./fuzz/run.sh
fi
