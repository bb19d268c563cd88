# zelvar_gnome_extension_forms(TARGET name SOURCE folder BODY file DESTINATION folder [INSTALL]):
# builds an extension in the two forms GNOME loads, from one body: SOURCE/legacy (GNOME 43 and
# 44, legacy imports) and SOURCE/modules (GNOME 45 and later, ES modules), each with its head.js,
# tail.js and metadata.json, whose uuid names the folder it gets in DESTINATION.
function(zelvar_gnome_extension_forms)
    cmake_parse_arguments(PARSE_ARGV 0 EXTENSION "INSTALL" "TARGET;SOURCE;BODY;DESTINATION" "")
    set(outputs)
    foreach(form legacy modules)
        set(source ${EXTENSION_SOURCE}/${form})
        file(READ ${source}/metadata.json metadata)
        string(JSON uuid GET "${metadata}" uuid)
        set(folder ${EXTENSION_DESTINATION}/${uuid})
        set(parts ${source}/head.js ${EXTENSION_BODY} ${source}/tail.js)
        add_custom_command(OUTPUT ${folder}/extension.js ${folder}/metadata.json
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND ${CMAKE_COMMAND} -DOUTPUT=${folder}/extension.js "-DPARTS=${parts}"
                    -P ${ZELVAR_CONCATENATE_SCRIPT}
            COMMAND ${CMAKE_COMMAND} -E copy ${source}/metadata.json ${folder}/metadata.json
            DEPENDS ${parts} ${source}/metadata.json ${ZELVAR_CONCATENATE_SCRIPT}
            VERBATIM)
        list(APPEND outputs ${folder}/extension.js ${folder}/metadata.json)
        if(EXTENSION_INSTALL)
            install(FILES ${folder}/extension.js ${folder}/metadata.json
                    DESTINATION ${CMAKE_INSTALL_DATADIR}/gnome-shell/extensions/${uuid})
        endif()
    endforeach()
    add_custom_target(${EXTENSION_TARGET} ALL DEPENDS ${outputs})
endfunction()
