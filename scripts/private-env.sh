# shellcheck shell=sh
# Sourced by test.sh and fuzz/run.sh: points HOME, the XDG folders and
# TMPDIR at a fresh folder, $KV_PRIVATE_ENV, so that nothing touches the
# real user's files. The caller removes the folder when it is done.
KV_PRIVATE_ENV=$(mktemp -d)
mkdir -p "$KV_PRIVATE_ENV/home" "$KV_PRIVATE_ENV/config" "$KV_PRIVATE_ENV/cache" "$KV_PRIVATE_ENV/runtime" \
    "$KV_PRIVATE_ENV/tmp"
chmod 0700 "$KV_PRIVATE_ENV/runtime"
export HOME="$KV_PRIVATE_ENV/home"
export XDG_CONFIG_HOME="$KV_PRIVATE_ENV/config"
export XDG_CACHE_HOME="$KV_PRIVATE_ENV/cache"
export XDG_RUNTIME_DIR="$KV_PRIVATE_ENV/runtime"
export TMPDIR="$KV_PRIVATE_ENV/tmp"
