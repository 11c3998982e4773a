#!/bin/sh
# Installs what is missing, builds the suite into build/bin and starts it.
set -eu
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF >/dev/null
cmake --build build

MAIN=build/bin/kavelstrom-organiser
if [ -x "$MAIN" ]; then
    exec "$MAIN" "$@"
fi
echo "Built the common library into build/. No program of the suite is runnable yet."
