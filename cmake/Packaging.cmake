# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: ./dev package, or cpack in the build folder. Its version,
# the manual page and the Debian changelog come from project(); lintian finds
# nothing to say about it (the test run checks).
include(GNUInstallDirs)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/kalvora)
set(generated ${CMAKE_BINARY_DIR}/package)

# Debian wants the changelog date in RFC 2822 form.
execute_process(COMMAND date -u -R -d "${KALVORA_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE KALVORA_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${generated}/changelog @ONLY)
set(pages kalvora.1)
if(KALVORA_CLI)
  list(APPEND pages kalvora-cli.1)
endif()
foreach(page ${pages})
  configure_file(${PROJECT_SOURCE_DIR}/resources/man/${page} ${generated}/${page} @ONLY)
endforeach()

# Compressed as Debian does: best compression, no name or time stamp inside.
set(gzipped)
foreach(file changelog ${pages})
  add_custom_command(OUTPUT ${generated}/${file}.gz
    COMMAND gzip -9nc ${generated}/${file} > ${generated}/${file}.gz
    DEPENDS ${generated}/${file})
  list(APPEND gzipped ${generated}/${file}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${gzipped})
install(FILES ${generated}/changelog.gz ${PROJECT_SOURCE_DIR}/resources/debian/copyright DESTINATION ${doc_dir})
list(TRANSFORM pages APPEND .gz)
list(TRANSFORM pages PREPEND ${generated}/)
install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalvora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Q meter calculator for LC circuits from a notch measurement")
set(CPACK_PACKAGE_DESCRIPTION
  "L/C-Kalvora computes, from a notch measurement of an LC circuit between a
source and a load of impedance Z, the missing component (C or L), the circuit
Q for the parallel or the series fixture and the Q of the coil alone.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "L/C-Kalvora developers <kalvora@tamvelk.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not found by shlibdeps: the platform plugins that open the window, and the font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
