# SPDX-License-Identifier: GPL-3.0-or-later
# What a release needs beside working programs: manual pages that describe
# every option, a service unit systemd accepts, AppStream metadata software
# centres accept, and a licence line in every source file.

add_test(NAME man_page_options.quorvane-cli COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:quorvane-cli>
  -DPAGE=${PROJECT_SOURCE_DIR}/man/quorvane-cli.1 -P ${CMAKE_CURRENT_LIST_DIR}/man_page_options.cmake)
if(QUORVANE_BUILD_CLIENT)
  add_test(NAME man_page_options.dravel COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:dravel>
    -DPAGE=${PROJECT_SOURCE_DIR}/man/dravel.1 -P ${CMAKE_CURRENT_LIST_DIR}/man_page_options.cmake)
  set_tests_properties(man_page_options.dravel PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

  find_program(APPSTREAMCLI appstreamcli)
  add_test(NAME appstream_metadata COMMAND ${CMAKE_COMMAND} -DAPPSTREAMCLI=${APPSTREAMCLI}
    -DMETAINFO=${PROJECT_SOURCE_DIR}/packaging/metainfo/org.quorvane.dravel.metainfo.xml
    -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_DIR}/appstream_metadata.cmake)
endif()

add_test(NAME service_unit COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
  -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/service_unit -P ${CMAKE_CURRENT_LIST_DIR}/service_unit.cmake)
set_tests_properties(service_unit PROPERTIES TIMEOUT 300)

# Skipped (77) outside a git checkout, where there is no list of tracked files.
add_test(NAME spdx_headers COMMAND ${PROJECT_SOURCE_DIR}/scripts/spdx_headers.sh --check)
set_tests_properties(spdx_headers PROPERTIES SKIP_RETURN_CODE 77)
