# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quenlo developers")
set(CPACK_PACKAGE_CONTACT ${QUENLO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator for serial Bluetooth modules (AT commands)")
set(CPACK_PACKAGE_DESCRIPTION
"A small desktop tool for serial Bluetooth modules that take plain-text AT
commands. Pick the serial port and the baud rate and connect: the program
probes the module with AT. Then set the module's Bluetooth name, its
pairing PIN and the baud rate of its serial side with one button each.
Everything the module sends back is shown exactly as it was received.

The package also holds quenlo-vmodule, a virtual module on a
pseudo-terminal, for trying the configurator without hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window font: without DejaVu Sans Condensed two captions are clipped.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
