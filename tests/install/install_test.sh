#!/bin/sh
# Installs the build into a scratch prefix with `cmake --install` and checks
# what lands where: the install folder under lib/kavelstrom, the links in
# bin, the desktop files, the MIME type and the icon. The start-up test
# program, installed as a program of the suite (component kv_install_test),
# is started through its link and must find the fonts of the installed
# install folder.
#
#     install_test.sh BUILD_DIR
set -eu

build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kv-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null
cmake --install "$build" --prefix "$prefix" --component kv_install_test >/dev/null
folder=$prefix/lib/kavelstrom

# The install folder holds what build/bin holds.
for kind in fonts codesets layouts templates; do
    [ -d "$build/bin/$kind" ] || { fail "the build made no $kind folder"; continue; }
    for file in "$build/bin/$kind"/*; do
        name=$(basename "$file")
        cmp -s "$file" "$folder/$kind/$name" || fail "$kind/$name is not installed as built"
    done
done
for file in "$folder"/*; do
    [ -d "$file" ] && continue
    name=$(basename "$file")
    [ -x "$file" ] || fail "$name in the install folder is not a program"
    [ -L "$prefix/bin/$name" ] || fail "$name has no link in bin"
done

# Every program has its link in bin, relative, and its desktop file.
[ -x "$folder/startup_test_program" ] || fail "the test program is not in the install folder"
for link in "$prefix"/bin/*; do
    name=$(basename "$link")
    [ -L "$link" ] || { fail "bin/$name is not a link"; continue; }
    [ "$(readlink "$link")" = "../lib/kavelstrom/$name" ] || fail "bin/$name points at $(readlink "$link")"
    [ -x "$folder/$name" ] || fail "bin/$name has no program"
done
[ -L "$prefix/bin/startup_test_program" ] || fail "no link to the test program"
grep -qx 'Exec=startup_test_program %f' "$prefix/share/applications/kvtest-startup.desktop" ||
    fail "the test program's desktop file is missing"

# The MIME type: the database builds from the package, and a file with the
# object files' magic is recognised by content, whatever its name.
cmp -s "$prefix/share/icons/hicolor/scalable/apps/kavelstrom.svg" "$(dirname "$0")/../../resources/desktop/kavelstrom.svg" ||
    fail "the icon is not installed"
update-mime-database "$prefix/share/mime" || fail "update-mime-database refused the MIME package"
printf 'This is an OXU file\000\001\002' >"$prefix/object.dat"
printf 'This is not an OXU file' >"$prefix/other.dat"
type=$(XDG_DATA_DIRS="$prefix/share" XDG_DATA_HOME="$prefix/none" gio info -a standard::content-type "$prefix/object.dat" |
    sed -n 's/^ *standard::content-type: //p')
[ "$type" = application/x-kavelstrom ] || fail "object file sniffed as '$type'"
type=$(XDG_DATA_DIRS="$prefix/share" XDG_DATA_HOME="$prefix/none" gio info -a standard::content-type "$prefix/other.dat" |
    sed -n 's/^ *standard::content-type: //p')
[ "$type" != application/x-kavelstrom ] || fail "another file sniffed as an object file"

# Started through its link, the program finds the installed fonts.
output=$(printf 'quit\n' | KVTEST_STARTUP_APPLICATION_ID=org.kavelstrom.InstallTest "$prefix/bin/startup_test_program")
echo "$output" | grep -qx "app-font $folder/fonts/LiberationSans-Bold.ttf" ||
    fail "the program started through its link did not find the installed fonts: $output"
echo "$output" | grep -qx "run returns" || fail "the installed program did not run: $output"

[ "$failures" -eq 0 ] && echo "install layout as expected"
exit "$failures"
