#!/bin/sh
# Installs the Debian packages the suite needs to build, run and test.
# Idempotent and quiet: only missing packages are installed.
set -eu

PACKAGES="
build-essential pkg-config cmake ninja-build
libglib2.0-dev libgtk-3-dev libcairo2-dev libpango1.0-dev libfontconfig-dev libfreetype-dev
libxml2-dev libxslt1-dev libzip-dev libcsv-dev
libjpeg62-turbo-dev libpng-dev libtiff-dev librsvg2-dev libgspell-1-dev hunspell-en-gb hunspell-sv
nettle-dev libgmp-dev libcups2-dev
googletest libgtest-dev libgmock-dev libbenchmark-dev
xvfb xauth fonts-liberation fonts-dejavu-core ttf-bitstream-vera poppler-utils locales
cups-daemon cups-client cups-filters-core-drivers
libreoffice-writer-nogui
clang-14 libclang-rt-14-dev libfuzzer-14-dev
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    # shellcheck disable=SC2086
    $SUDO apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

# Decimal-comma tests need a German UTF-8 locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    if [ -f /etc/locale.gen ] && ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen; then
        echo "de_DE.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    $SUDO locale-gen >/dev/null
fi
