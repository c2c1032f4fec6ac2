# SPDX-License-Identifier: GPL-3.0-or-later
# Debian packages made by CPack from the install rules:
#   libquorvane0      the shared library
#   libquorvane-dev   the headers and the CMake package (find_package(Quorvane))
#   quorvane-cli      the console host
#   dravel            the chat client, its menu entry and icons
# Each is made from the build tree's own binaries; prepare_staging.cmake drops
# the RPATH of the staged copies (a package's programs find the library in the
# system's folder) and adds each package's copyright and changelog. The
# programs and the library are stripped.
# scripts/build_packages.sh builds them.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "Quorvane developers")
set(CPACK_PACKAGE_CONTACT "Quorvane developers <quorvane@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL libquorvane dev cli)
if(QUORVANE_BUILD_CLIENT)
  list(APPEND CPACK_COMPONENTS_ALL dravel)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies computed from the binaries, and between the packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/quorvane)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/prepare_staging.cmake)
set(CPACK_QUORVANE_DOC_DIR ${CMAKE_CURRENT_LIST_DIR})

set(CPACK_DEBIAN_LIBQUORVANE_PACKAGE_NAME libquorvane${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_LIBQUORVANE_PACKAGE_SECTION libs)
# The library's shlibs file (only a package with a shared library gets one) and
# the ldconfig trigger that a package with a shared library activates.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_LIBQUORVANE_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/triggers)
set(CPACK_DEBIAN_LIBQUORVANE_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_LIBQUORVANE_DESCRIPTION
    "connection component for the classic Battle.net chat service\n\
Quorvane logs a bot on to a Battle.net chat server (through a BNLS server,\n\
and a Diablo II realm when asked) and turns every chat packet into a typed\n\
Qt signal for its host program. This package holds the shared library.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libquorvane-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "qt6-base-dev")
set(CPACK_COMPONENT_DEV_DEPENDS libquorvane)
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "connection component for the classic Battle.net chat service (development files)\n\
The public headers of Quorvane and its CMake package: a host program finds it\n\
with find_package(Quorvane) and links Quorvane::quorvane.")

set(CPACK_DEBIAN_CLI_PACKAGE_NAME quorvane-cli)
set(CPACK_DEBIAN_CLI_PACKAGE_SECTION net)
set(CPACK_COMPONENT_CLI_DEPENDS libquorvane)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "console bot for the classic Battle.net chat service\n\
quorvane-cli logs one bot on to a Battle.net chat server and prints every\n\
event of its connection on standard output, one line each; lines of standard\n\
input are sent to the server. For headless bots and scripts.")

set(CPACK_DEBIAN_DRAVEL_PACKAGE_NAME dravel)
set(CPACK_DEBIAN_DRAVEL_PACKAGE_SECTION net)
# The desktop keyring is reached through the Secret Service library, loaded when needed.
set(CPACK_DEBIAN_DRAVEL_PACKAGE_RECOMMENDS "libsecret-1-0, gnome-keyring | kwalletmanager")
# The script runner (quorvane-script-runner) ships with quorvane-cli; Dravel runs its scripts through it.
set(CPACK_COMPONENT_DRAVEL_DEPENDS libquorvane cli)
set(CPACK_COMPONENT_DRAVEL_DESCRIPTION
    "chat client for the classic Battle.net chat service\n\
Dravel runs several chat bots side by side in one window, one shown at a time:\n\
coloured chat, the channel's users with their product icons, profiles,\n\
unread marks and chat logs. Settings live in Config.ini, compatible with the\n\
classic programs that share it.")

include(CPack)
