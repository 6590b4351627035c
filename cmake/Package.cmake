# `make package`: a Debian package made by CPack from the install rules (the `common` and
# `debian` components of cmake/Install.cmake), with its dependencies on the runtime libraries
# found by dpkg-shlibdeps and on the system's DejaVu fonts, which it reads in place of its own.
set(TWINSTACK_PACKAGE_MAINTAINER "The Twinstack developers <maintainers@twinstack.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "twinstack")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Twinstack developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tile-matching solitaire on stacked boards")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};twinstack;common;/" "${CMAKE_BINARY_DIR};twinstack;debian;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # twinstack_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TWINSTACK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION "Tiles with faces lie stacked in layers; take away pairs of free tiles that
show the same face, watch them fly into the tray, and clear the board
against the clock. Three board sizes with their own layouts, three tile
sets, five background themes, hints, a free-tile highlight, shuffle, zoom,
sound, and the best time for every layout.")

include(CPack)
