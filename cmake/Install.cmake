# Install rules: `make install PREFIX=... DESTDIR=...` (cmake --install) lays the game out as a
# Linux desktop expects it. Included by the top-level CMakeLists after every target exists.
include(GNUInstallDirs)

set(TWINSTACK_DATA_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/twinstack")
set(TWINSTACK_DOC_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/doc/twinstack")

# The programs find the data relative to themselves, so the prefix can change at install time.
file(RELATIVE_PATH _twinstack_data_from_bin "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/twinstack")
set_property(SOURCE src/app/AssetRoots.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS TWINSTACK_DATA_FROM_BIN="${_twinstack_data_from_bin}")

install(TARGETS twinstack twinstack-formcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The shipped data and what the art generator made, merged into one folder.
install(DIRECTORY assets/ DESTINATION ${TWINSTACK_DATA_INSTALL_DIR})
install(DIRECTORY ${TWINSTACK_GENERATED_DIR}/ DESTINATION ${TWINSTACK_DATA_INSTALL_DIR}
        PATTERN ".*" EXCLUDE)

# Desktop integration.
install(FILES dist/${TWINSTACK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${TWINSTACK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${TWINSTACK_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        PATTERN ".*" EXCLUDE)
install(FILES dist/twinstack.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES dist/twinstack-formcheck.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES LICENSE README.md DESTINATION ${TWINSTACK_DOC_INSTALL_DIR})
install(FILES assets/fonts/LICENSE DESTINATION ${TWINSTACK_DOC_INSTALL_DIR} RENAME LICENSE.fonts)
