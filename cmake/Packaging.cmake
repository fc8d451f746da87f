# cpack -G DEB in the build folder makes a Debian package of what
# cmake --install puts in place. dpkg-shlibdeps (package dpkg-dev) finds the
# libraries the programs need; without it the package names no dependencies.
set(CPACK_PACKAGE_NAME qelta)
set(CPACK_PACKAGE_VENDOR "QELTA")
set(CPACK_PACKAGE_CONTACT "QELTA <info@qelta.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Telemetry decoder for the beacons of JQ1YGU in KISS TNC logs")
set(CPACK_PACKAGE_DESCRIPTION
    "Reads the logs a KISS TNC records, finds the AX.25 telemetry beacons of the satellite JQ1YGU and decodes\n each into 39 channels: a window to browse and chart them, and qelta-decode for CSV in batch.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://qelta.invalid")
find_program(QELTA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QELTA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found: a Debian package would name no dependencies")
endif()
# The desktop reads the new file type and menu entry through these.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils")
set(CPACK_GENERATOR DEB)
include(CPack)
