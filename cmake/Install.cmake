# `cmake --install`: the install folder (the programs with the fonts,
# codesets, layouts, templates and printing folders beside them) goes to
# <prefix>/lib/kavelstrom, where /proc/self/exe finds it, with a link in
# <prefix>/bin to each program; the desktop entries, the object files' MIME
# type and the suite's icon go under <prefix>/share.

set(KV_INSTALL_FOLDER_DESTINATION lib/kavelstrom)

foreach(folder fonts codesets layouts templates printing)
    install(DIRECTORY ${KV_BIN_DIR}/${folder} DESTINATION ${KV_INSTALL_FOLDER_DESTINATION} OPTIONAL)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/kavelstrom.xml DESTINATION share/mime/packages)
install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/kavelstrom.svg
        DESTINATION share/icons/hicolor/scalable/apps)

# kv_install_program(<file name> DESKTOP <file> [COMPONENT <name>]): installs
# the program into the install folder, links <prefix>/bin/<file name> to it
# and installs its desktop entry. A COMPONENT is installed only when asked
# for by name (cmake --install ... --component <name>).
#
#     kv_install_program(kavelstrom-editor DESKTOP kavelstrom-editor.desktop)
function(kv_install_program name)
    cmake_parse_arguments(ARG "" "DESKTOP;COMPONENT" "" ${ARGN})
    if(NOT ARG_DESKTOP OR ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kv_install_program(${name} DESKTOP <file> [COMPONENT <name>])")
    endif()
    set(component)
    if(ARG_COMPONENT)
        set(component COMPONENT ${ARG_COMPONENT} EXCLUDE_FROM_ALL)
    endif()
    install(TARGETS ${name} RUNTIME DESTINATION ${KV_INSTALL_FOLDER_DESTINATION} ${component})
    install(FILES ${ARG_DESKTOP} DESTINATION share/applications ${component})
    # A relative link, so that a staged install (DESTDIR) moves as a whole.
    install(CODE "
        set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
        file(MAKE_DIRECTORY \"\${bin}\")
        message(STATUS \"Installing: \${bin}/${name}\")
        file(CREATE_LINK ../${KV_INSTALL_FOLDER_DESTINATION}/${name} \"\${bin}/${name}\" SYMBOLIC)
        " ${component})
endfunction()
