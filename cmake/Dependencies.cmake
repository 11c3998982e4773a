# Every system library the suite links, as imported pkg-config targets.
find_package(PkgConfig REQUIRED)

pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0 gobject-2.0 gio-2.0)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf cairo-ft)
pkg_check_modules(PANGO REQUIRED IMPORTED_TARGET pango pangocairo pangoft2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig freetype2)
pkg_check_modules(XML REQUIRED IMPORTED_TARGET libxml-2.0 libxslt libexslt)
pkg_check_modules(ZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(IMAGES REQUIRED IMPORTED_TARGET libjpeg libpng libtiff-4 librsvg-2.0)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle hogweed)
pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(GSPELL REQUIRED IMPORTED_TARGET gspell-1)

find_library(CSV_LIBRARY NAMES csv REQUIRED)
find_path(CSV_INCLUDE_DIR NAMES csv.h REQUIRED)
add_library(kv_csv_system INTERFACE)
target_link_libraries(kv_csv_system INTERFACE ${CSV_LIBRARY})
target_include_directories(kv_csv_system SYSTEM INTERFACE ${CSV_INCLUDE_DIR})

find_library(GMP_LIBRARY NAMES gmp REQUIRED)

# Debian's libcups2-dev ships no pkg-config file.
find_library(CUPS_LIBRARY NAMES cups REQUIRED)
find_path(CUPS_INCLUDE_DIR NAMES cups/cups.h REQUIRED)
add_library(kv_cups_system INTERFACE)
target_link_libraries(kv_cups_system INTERFACE ${CUPS_LIBRARY})
target_include_directories(kv_cups_system SYSTEM INTERFACE ${CUPS_INCLUDE_DIR})
