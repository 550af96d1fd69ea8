# Installing and packaging for Linux desktops: the program, a desktop entry named after
# the bundle identifier and the bundle icons in the hicolor theme; CPack makes a Debian
# package from the same install rules.
#
# The entry's name is what ties the running windows, the launcher and the notifications
# together: the notifications carry the bundle identifier as their desktop-entry hint, and
# the windows carry it as program name and window class (src/platform/gtk/app_lifecycle.cpp).
include(GNUInstallDirs)

set(QUADRIVIA_PACKAGE_NAME "quadrivia-suite")
# The package description of the application's metadata (src/startup/shell_context.cpp).
set(QUADRIVIA_PACKAGE_DESCRIPTION
    "Quadrivia Suite per Mac e Windows: la suite web in una finestra sua")
set(QUADRIVIA_PACKAGE_MAINTAINER "Quadrivia <desktop@quadrivia.example>" CACHE STRING
    "Maintainer field of the Debian package")
# The package's long description, after the line above; CPack keeps its lines as they are.
set(QUADRIVIA_PACKAGE_LONG_DESCRIPTION
    "Un programma leggero che mostra l'applicazione web Quadrivia Suite in finestre
sue e dà alle sue pagine quello che una scheda del browser ha: notifiche di
sistema (dopo averlo chiesto una volta), stampa, download nella cartella dei
download, link esterni nel browser di sistema, altre finestre, zoom e una barra
dei menu in italiano.

L'indirizzo della suite è fissato quando il programma viene costruito.")

install(TARGETS quadrivia-suite RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Exec names the program without a folder: the package installs it on PATH, and a
# configure-time absolute path would not follow the package's own prefix.
set(QUADRIVIA_DESKTOP_ENTRY "${CMAKE_CURRENT_BINARY_DIR}/${BUNDLE_IDENTIFIER}.desktop")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/desktop-entry.desktop.in
               ${QUADRIVIA_DESKTOP_ENTRY} @ONLY)
install(FILES ${QUADRIVIA_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# Folder size -> bundle icon; icon.icns and icon.ico have no place on Linux.
foreach(_icon IN ITEMS "32x32:32x32.png" "128x128:128x128.png" "256x256:128x128@2x.png")
  string(REPLACE ":" ";" _icon "${_icon}")
  list(GET _icon 0 _size)
  list(GET _icon 1 _file)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/icons/${_file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}/apps
          RENAME ${BUNDLE_IDENTIFIER}.png)
endforeach()

# Debian wants a copyright file and a changelog in every package and a manual page for
# every program, the latter two compressed with gzip -9n (no name or time stamp, so the
# bytes depend on the text only). The version has no Debian revision: the package is
# native, and its changelog is plain "changelog.gz". The lintian override explains itself.
set(QUADRIVIA_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${QUADRIVIA_PACKAGE_NAME}")
set(QUADRIVIA_MAN_PAGE "${CMAKE_CURRENT_BINARY_DIR}/${QUADRIVIA_PACKAGE_NAME}.1")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/${QUADRIVIA_PACKAGE_NAME}.1.in
               ${QUADRIVIA_MAN_PAGE} @ONLY)
find_program(QUADRIVIA_GZIP gzip REQUIRED)
file(MAKE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/compressed")
set(_compressed "")
foreach(_source IN ITEMS "${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog" "${QUADRIVIA_MAN_PAGE}")
  get_filename_component(_name "${_source}" NAME)
  set(_copy "${CMAKE_CURRENT_BINARY_DIR}/compressed/${_name}")
  add_custom_command(OUTPUT "${_copy}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${_source}" "${_copy}"
    COMMAND ${QUADRIVIA_GZIP} -9nf "${_copy}"
    DEPENDS "${_source}"
    COMMENT "Compressing ${_name}"
    VERBATIM)
  list(APPEND _compressed "${_copy}.gz")
endforeach()
add_custom_target(quadrivia_compressed_docs ALL DEPENDS ${_compressed})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/compressed/changelog.gz
        DESTINATION ${QUADRIVIA_DOC_DIR})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/compressed/${QUADRIVIA_PACKAGE_NAME}.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${QUADRIVIA_PACKAGE_NAME})

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "${QUADRIVIA_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Quadrivia")
set(CPACK_PACKAGE_CONTACT "${QUADRIVIA_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${QUADRIVIA_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "${QUADRIVIA_PACKAGE_LONG_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME "${QUADRIVIA_PACKAGE_NAME}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUADRIVIA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "net")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The libraries the binary links come from dpkg-shlibdeps; xdg-open, the system opener,
# is a program and so is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
include(CPack)
