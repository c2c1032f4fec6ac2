# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on its staged copy of each package, before packing it:
# - installed programs carry an RPATH for prefix installs ($ORIGIN/../lib); in a
#   package the library is in the system's folder, so every ELF file loses it;
# - a systemd unit names the program in the packaging prefix (/usr/bin), not
#   where CPack staged it;
# - every package gets /usr/share/doc/<package>/copyright and changelog.gz.

file(GLOB components LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(component_dir ${components})
  if(NOT IS_DIRECTORY ${component_dir})
    continue()
  endif()
  get_filename_component(component ${component_dir} NAME)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  if(NOT package)
    message(FATAL_ERROR "no package name for the staged component ${component}")
  endif()

  file(GLOB_RECURSE staged LIST_DIRECTORIES false ${component_dir}/*)
  foreach(file ${staged})
    if(IS_SYMLINK ${file})
      continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      file(RPATH_REMOVE FILE ${file})
    endif()
    if(file MATCHES "\\.service$")
      file(READ ${file} unit)
      string(REGEX REPLACE "\nExecStart=[^ \n]*/bin/" "\nExecStart=${CPACK_PACKAGING_INSTALL_PREFIX}/bin/" unit "${unit}")
      file(WRITE ${file} "${unit}")
    endif()
  endforeach()

  set(doc ${component_dir}${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  configure_file(${CPACK_QUORVANE_DOC_DIR}/copyright ${doc}/copyright COPYONLY)
  set(PACKAGE ${package})
  set(VERSION ${CPACK_DEBIAN_PACKAGE_VERSION})
  set(MAINTAINER ${CPACK_PACKAGE_CONTACT})
  string(TIMESTAMP DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(${CPACK_QUORVANE_DOC_DIR}/changelog.in ${doc}/changelog @ONLY)
  execute_process(COMMAND gzip -9nf ${doc}/changelog COMMAND_ERROR_IS_FATAL ANY)
  file(CHMOD ${doc}/copyright ${doc}/changelog.gz PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
