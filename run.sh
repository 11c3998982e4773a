#!/bin/sh
# Installs what is missing, builds the suite into build/bin and starts it.
set -eu
cd "$(dirname "$0")"

./scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKV_BUILD_TESTS=OFF >/dev/null
cmake --build build

exec build/bin/kavelstrom-organiser "$@"
