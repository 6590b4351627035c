# Install rules: `make install PREFIX=... DESTDIR=...` (cmake --install) lays the game out as a
# Linux desktop expects it. Included by the top-level CMakeLists after every target exists.
#
# The Debian package (cmake/Package.cmake) is laid out as Debian lays out its games, so a few
# rules come in two components: `local` is what a plain install adds (the programs in bin/, the
# game's own copy of its fonts, the licence files), `debian` what only the package installs
# (the programs in games/, the copyright file and the changelog; the fonts come from the
# system's font package). Both put the data in share/twinstack, which is ../share/twinstack
# seen from bin/ and from games/ alike.
include(GNUInstallDirs)

set(TWINSTACK_DATA_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/twinstack")
set(TWINSTACK_DOC_INSTALL_DIR "${CMAKE_INSTALL_DATADIR}/doc/twinstack")
set(TWINSTACK_GAMES_INSTALL_DIR "games")

# The programs find the data relative to themselves, so the prefix can change at install time.
file(RELATIVE_PATH _twinstack_data_from_bin "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/twinstack")
file(RELATIVE_PATH _twinstack_data_from_games "${CMAKE_INSTALL_PREFIX}/${TWINSTACK_GAMES_INSTALL_DIR}"
     "${CMAKE_INSTALL_FULL_DATADIR}/twinstack")
if(NOT _twinstack_data_from_bin STREQUAL _twinstack_data_from_games)
  message(FATAL_ERROR "The data folder must lie at the same place seen from bin/ and games/ "
                      "(${_twinstack_data_from_bin}, ${_twinstack_data_from_games})")
endif()
set_property(SOURCE src/app/AssetRoots.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS TWINSTACK_DATA_FROM_BIN="${_twinstack_data_from_bin}")

install(TARGETS twinstack twinstack-formcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT local)
install(TARGETS twinstack twinstack-formcheck RUNTIME DESTINATION ${TWINSTACK_GAMES_INSTALL_DIR}
        COMPONENT debian EXCLUDE_FROM_ALL)

# The shipped data and what the art generator made, merged into one folder.
install(DIRECTORY assets/ DESTINATION ${TWINSTACK_DATA_INSTALL_DIR} COMPONENT common
        PATTERN "fonts" EXCLUDE)
install(DIRECTORY assets/fonts DESTINATION ${TWINSTACK_DATA_INSTALL_DIR} COMPONENT local)
install(DIRECTORY ${TWINSTACK_GENERATED_DIR}/ DESTINATION ${TWINSTACK_DATA_INSTALL_DIR} COMPONENT common
        PATTERN ".*" EXCLUDE PATTERN "locale" EXCLUDE)
# The catalogues where the desktop keeps them (share/locale/<lang>/LC_MESSAGES); the game looks
# there from its data folder.
install(DIRECTORY ${TWINSTACK_LOCALE_DIR}/ DESTINATION ${CMAKE_INSTALL_LOCALEDIR} COMPONENT common)

# Desktop integration, with the names and summaries in every language of po/.
install(FILES ${TWINSTACK_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT common)
install(FILES ${TWINSTACK_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT common)
install(DIRECTORY ${TWINSTACK_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT common
        PATTERN ".*" EXCLUDE)

# Manual pages and the changelog go compressed, as man and Debian expect (gzip -n: no name or
# time in the header, so the same page gives the same bytes).
set(_twinstack_gz_dir "${CMAKE_BINARY_DIR}/dist")
set(_twinstack_gz_files)
foreach(_doc twinstack.6 twinstack-formcheck.1 changelog)
  add_custom_command(
    OUTPUT "${_twinstack_gz_dir}/${_doc}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/dist/${_doc}" "${_twinstack_gz_dir}/${_doc}"
    COMMAND gzip -9nf "${_twinstack_gz_dir}/${_doc}"
    DEPENDS "${CMAKE_SOURCE_DIR}/dist/${_doc}"
    COMMENT "Compressing ${_doc}" VERBATIM)
  list(APPEND _twinstack_gz_files "${_twinstack_gz_dir}/${_doc}.gz")
endforeach()
add_custom_target(twinstack-docs DEPENDS ${_twinstack_gz_files})
add_dependencies(twinstack-dist twinstack-docs)
install(FILES ${_twinstack_gz_dir}/twinstack.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT common)
install(FILES ${_twinstack_gz_dir}/twinstack-formcheck.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT common)

install(FILES README.md DESTINATION ${TWINSTACK_DOC_INSTALL_DIR} COMPONENT common)
install(FILES LICENSE DESTINATION ${TWINSTACK_DOC_INSTALL_DIR} COMPONENT local)
install(FILES assets/fonts/LICENSE DESTINATION ${TWINSTACK_DOC_INSTALL_DIR} RENAME LICENSE.fonts COMPONENT local)
# The package's copyright file holds the licence.
install(FILES dist/copyright ${_twinstack_gz_dir}/changelog.gz DESTINATION ${TWINSTACK_DOC_INSTALL_DIR}
        COMPONENT debian EXCLUDE_FROM_ALL)
