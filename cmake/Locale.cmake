# The game's languages: each po/<lang>.po compiled into the generated data, where the game reads
# it (generated/locale/<lang>/LC_MESSAGES/twinstack.mo; installed in share/locale as the desktop
# keeps catalogues), and the desktop entry and AppStream file with their translations merged in.
# Included by the top-level CMakeLists once TWINSTACK_GENERATED_DIR is set.
find_program(TWINSTACK_MSGFMT msgfmt REQUIRED)

file(STRINGS "${CMAKE_SOURCE_DIR}/po/LINGUAS" _linguas REGEX "^[^#]")
string(REGEX MATCHALL "[^ \t]+" TWINSTACK_LANGUAGES "${_linguas}")
set(TWINSTACK_LOCALE_DIR "${TWINSTACK_GENERATED_DIR}/locale")
set(_po_files)
set(_mo_files)
foreach(_lang IN LISTS TWINSTACK_LANGUAGES)
  set(_po "${CMAKE_SOURCE_DIR}/po/${_lang}.po")
  set(_mo "${TWINSTACK_LOCALE_DIR}/${_lang}/LC_MESSAGES/twinstack.mo")
  add_custom_command(OUTPUT "${_mo}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TWINSTACK_LOCALE_DIR}/${_lang}/LC_MESSAGES"
    COMMAND ${TWINSTACK_MSGFMT} --check -o "${_mo}" "${_po}"
    DEPENDS "${_po}"
    COMMENT "Compiling the ${_lang} catalogue" VERBATIM)
  list(APPEND _po_files "${_po}")
  list(APPEND _mo_files "${_mo}")
endforeach()
# The browser build packs the generated folder again when this changes.
set(_locale_stamp "${TWINSTACK_GENERATED_DIR}/.locale.stamp")
add_custom_command(OUTPUT "${_locale_stamp}"
  COMMAND ${CMAKE_COMMAND} -E touch "${_locale_stamp}"
  DEPENDS ${_mo_files} VERBATIM)

# msgfmt reads po/LINGUAS and every catalogue it names.
set(TWINSTACK_DESKTOP_FILE "${CMAKE_BINARY_DIR}/dist/${TWINSTACK_APP_ID}.desktop")
set(TWINSTACK_METAINFO_FILE "${CMAKE_BINARY_DIR}/dist/${TWINSTACK_APP_ID}.metainfo.xml")
add_custom_command(OUTPUT "${TWINSTACK_DESKTOP_FILE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/dist"
  COMMAND ${TWINSTACK_MSGFMT} --desktop --template "${CMAKE_SOURCE_DIR}/dist/${TWINSTACK_APP_ID}.desktop"
          -d "${CMAKE_SOURCE_DIR}/po" -o "${TWINSTACK_DESKTOP_FILE}"
  DEPENDS "${CMAKE_SOURCE_DIR}/dist/${TWINSTACK_APP_ID}.desktop" ${_po_files} "${CMAKE_SOURCE_DIR}/po/LINGUAS"
  COMMENT "Translating the desktop entry" VERBATIM)
add_custom_command(OUTPUT "${TWINSTACK_METAINFO_FILE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/dist"
  COMMAND ${TWINSTACK_MSGFMT} --xml --template "${CMAKE_SOURCE_DIR}/dist/${TWINSTACK_APP_ID}.metainfo.xml"
          -d "${CMAKE_SOURCE_DIR}/po" -o "${TWINSTACK_METAINFO_FILE}"
  DEPENDS "${CMAKE_SOURCE_DIR}/dist/${TWINSTACK_APP_ID}.metainfo.xml" ${_po_files} "${CMAKE_SOURCE_DIR}/po/LINGUAS"
  COMMENT "Translating the AppStream file" VERBATIM)

add_custom_target(twinstack-locale ALL DEPENDS ${_mo_files} "${_locale_stamp}" "${TWINSTACK_DESKTOP_FILE}" "${TWINSTACK_METAINFO_FILE}")
