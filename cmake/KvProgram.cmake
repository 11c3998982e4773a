# kv_add_program(<file name> LIBRARY <lib> MAIN <main.cpp>): one program of
# the suite, the executable <file name> in build/bin. All of its code is in
# the static library <lib> (which tests link); <main.cpp> holds only its
# kv_init_application_configuration. `main` and `kv_main` come from the
# shared start-up in kv_gui. Building the program builds the install-folder
# content beside it, so that it runs straight from build/bin. Under the
# sanitizers the program gets the test programs' sanitizer defaults, since
# tests start it.
#
#     kv_add_program(kavelstrom-editor LIBRARY kv_editor MAIN main.cpp)
function(kv_add_program name)
    cmake_parse_arguments(ARG "" "LIBRARY;MAIN" "" ${ARGN})
    if(NOT ARG_LIBRARY OR NOT ARG_MAIN OR ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "kv_add_program(${name} LIBRARY <lib> MAIN <main.cpp>)")
    endif()
    add_executable(${name} ${ARG_MAIN})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KV_BIN_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARY} kv_gui)
    add_dependencies(${name} kv_install_folder)
    if(KV_SANITIZE)
        target_sources(${name} PRIVATE
            $<$<TARGET_EXISTS:kv_sanitizer_options>:$<TARGET_OBJECTS:kv_sanitizer_options>>)
    endif()
endfunction()
