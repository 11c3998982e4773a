# The install-folder content beside the executables in build/bin, as an
# installed suite has it: "fonts" now; "codesets", "layouts" and "templates"
# join below as they come. Built with every build (target kv_install_folder).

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

# The view font every program registers at start-up, from Debian's
# fonts-liberation (scripts/install-deps.sh installs it).
set(KV_VIEW_FONT_FILE /usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf)
if(NOT EXISTS ${KV_VIEW_FONT_FILE})
    message(FATAL_ERROR "${KV_VIEW_FONT_FILE} is missing: install the Debian package fonts-liberation.")
endif()
kv_install_folder_file(${KV_VIEW_FONT_FILE} fonts/LiberationSans-Bold.ttf)

add_custom_target(kv_install_folder ALL DEPENDS ${KV_INSTALL_FOLDER_OUTPUTS})
