# The install-folder content beside the executables in build/bin, as an
# installed suite has it: "fonts", "codesets", "layouts" and "templates".
# Built with every build (target kv_install_folder).

set(KV_INSTALL_FOLDER_OUTPUTS)

# kv_install_folder_file(source destination): copies one file to
# destination (relative to the install folder) whenever the source changes.
function(kv_install_folder_file source destination)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "Missing ${source}, needed as ${destination} in the install folder.")
    endif()
    set(output ${KV_BIN_DIR}/${destination})
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${output}
        DEPENDS ${source}
        COMMENT "Install folder: ${destination}"
        VERBATIM)
    set(KV_INSTALL_FOLDER_OUTPUTS ${KV_INSTALL_FOLDER_OUTPUTS} ${output} PARENT_SCOPE)
endfunction()

# The fonts shipped for printouts, as (file name, Debian source) pairs; the
# first is also the view font every program registers at start-up. From
# Debian's fonts-liberation and ttf-bitstream-vera (scripts/install-deps.sh
# installs them). The painter checks each copy against the MD5 digest of
# its source, taken at configure time (lib/printout).
set(KV_BUNDLED_FONTS
    LiberationSans-Bold.ttf /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
    LiberationSerif-Bold.ttf /usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf
    LiberationSerif-Regular.ttf /usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf
    VeraBd.ttf /usr/share/fonts/truetype/ttf-bitstream-vera/VeraBd.ttf)
set(KV_BUNDLED_FONTS_FOLDER ${KV_BIN_DIR}/fonts)
set(bundled_fonts ${KV_BUNDLED_FONTS})
while(bundled_fonts)
    list(POP_FRONT bundled_fonts name source)
    if(NOT EXISTS ${source})
        message(FATAL_ERROR "${source} is missing: run scripts/install-deps.sh.")
    endif()
    kv_install_folder_file(${source} fonts/${name})
endwhile()

# The shipped components, made from their sources in resources/components
# (kind, source, file name in the install folder's folder of that kind).
# The maker links the sanitized libraries of a sanitized build; leaks of
# the SVG library must not fail the build.
set(KV_SHIPPED_COMPONENTS
    codeset condition.codeset.txt codesets/condition.codeset
    template general.template.txt templates/general.template
    layout standard.layout.txt layouts/standard.layout)
set(shipped_components ${KV_SHIPPED_COMPONENTS})
while(shipped_components)
    list(POP_FRONT shipped_components kind source destination)
    set(source ${PROJECT_SOURCE_DIR}/resources/components/${source})
    set(output ${KV_BIN_DIR}/${destination})
    get_filename_component(folder ${output} DIRECTORY)
    set(inputs ${source})
    if(kind STREQUAL "layout")
        list(APPEND inputs ${PROJECT_SOURCE_DIR}/resources/images/logo.svg)
    endif()
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                $<TARGET_FILE:kv_make_component> ${kind} ${source} ${output}
        DEPENDS ${inputs} kv_make_component
        COMMENT "Install folder: ${destination}"
        VERBATIM)
    list(APPEND KV_INSTALL_FOLDER_OUTPUTS ${output})
endwhile()

add_custom_target(kv_install_folder ALL DEPENDS ${KV_INSTALL_FOLDER_OUTPUTS})
