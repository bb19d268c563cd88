# Where an installed system keeps each part (GNUInstallDirs), and the Debian package of it.
include(GNUInstallDirs)
set(ZELVAR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/zelvar-hotkey)

set(ZELVAR_APP_ID org.zelvar.hotkey)
set(packaging ${CMAKE_SOURCE_DIR}/packaging/linux)
set(generated ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS zelvarhotkey quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The listener's sway and GNOME layers, where it looks for them from its own folder.
cmake_path(APPEND CMAKE_INSTALL_BINDIR ${ZELVAR_LAYER_MODULE_DIR} OUTPUT_VARIABLE layer_modules)
cmake_path(NORMAL_PATH layer_modules)
install(TARGETS ${ZELVAR_LAYER_MODULES} LIBRARY DESTINATION ${layer_modules})
install(FILES ${packaging}/${ZELVAR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${packaging}/${ZELVAR_APP_ID}.metainfo.xml ${generated}/${ZELVAR_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${generated}/${ZELVAR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128)
    install(FILES ${packaging}/icons/${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${ZELVAR_APP_ID}.png)
endforeach()
install(FILES ${packaging}/copyright DESTINATION ${ZELVAR_DOC_DIR})

# Man pages and the changelog go in compressed, without a time stamp in the gzip header.
set(compressed)
foreach(page zelvarhotkey.1 quorvel.1)
    configure_file(${packaging}/man/${page} ${generated}/${page} @ONLY)
    list(APPEND compressed ${page})
endforeach()
configure_file(${packaging}/changelog ${generated}/changelog @ONLY)
list(APPEND compressed changelog)
set(gzipped)
foreach(file ${compressed})
    add_custom_command(OUTPUT ${generated}/${file}.gz
                       COMMAND gzip -9n -c ${generated}/${file} > ${generated}/${file}.gz
                       DEPENDS ${generated}/${file})
    list(APPEND gzipped ${generated}/${file}.gz)
endforeach()
add_custom_target(zelvar_packaging_files ALL DEPENDS ${gzipped})
install(FILES ${generated}/zelvarhotkey.1.gz ${generated}/quorvel.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/changelog.gz DESTINATION ${ZELVAR_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvar-hotkey)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Zelvar Hotkey developers <developers@zelvar.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "type ß anywhere with a keyboard shortcut of your own")
set(CPACK_PACKAGE_DESCRIPTION
    "Zelvar Hotkey types the German sharp s into whatever window has the focus
when you press a key combination of your own choosing. A small window records
the combination and starts or stops the background listener, which waits for
it system-wide on X11 and in sway.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window on a Wayland desktop as a Wayland window (without it Qt goes through XWayland).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
