# SPDX-License-Identifier: GPL-3.0-or-later
# What the programs install beside themselves: manual pages (written in troff
# under man/, given the project's version and compressed at build time), the
# systemd user unit that runs a bot as a service, and Dravel's AppStream
# metadata for software centres.

set(QUORVANE_MAN_PAGES quorvane-cli quorvane-script-runner)
if(QUORVANE_BUILD_CLIENT)
  list(APPEND QUORVANE_MAN_PAGES dravel)
endif()
set(QUORVANE_MAN_DIR ${PROJECT_BINARY_DIR}/man)
set(compressed_pages)
foreach(page ${QUORVANE_MAN_PAGES})
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.1 ${QUORVANE_MAN_DIR}/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${QUORVANE_MAN_DIR}/${page}.1.gz
                     COMMAND gzip -9nkf ${QUORVANE_MAN_DIR}/${page}.1
                     DEPENDS ${QUORVANE_MAN_DIR}/${page}.1
                     COMMENT "Compressing the manual page ${page}(1)")
  list(APPEND compressed_pages ${QUORVANE_MAN_DIR}/${page}.1.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${compressed_pages})
install(FILES ${QUORVANE_MAN_DIR}/quorvane-cli.1.gz ${QUORVANE_MAN_DIR}/quorvane-script-runner.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)

# The unit names the installed program by its full path, known only once the
# prefix is (cmake --install --prefix ...); the packages put /usr back in it.
set(QUORVANE_UNIT_SOURCE ${PROJECT_SOURCE_DIR}/packaging/systemd/quorvane-bot@.service.in)
set(QUORVANE_UNIT ${PROJECT_BINARY_DIR}/systemd/quorvane-bot@.service)
install(CODE "set(QUORVANE_CLI \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorvane-cli\")
  configure_file(\"${QUORVANE_UNIT_SOURCE}\" \"${QUORVANE_UNIT}\" @ONLY)" COMPONENT cli)
install(FILES ${QUORVANE_UNIT} DESTINATION lib/systemd/user COMPONENT cli)

if(QUORVANE_BUILD_CLIENT)
  install(FILES ${QUORVANE_MAN_DIR}/dravel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT dravel)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/metainfo/org.quorvane.dravel.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT dravel)
endif()
