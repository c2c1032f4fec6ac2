# SPDX-License-Identifier: GPL-3.0-or-later
# Dravel's AppStream metadata passes appstreamcli's strictest validation (no
# network: screenshots are not fetched) with no finding at all, and its newest
# release is the project's version. Called by ctest with APPSTREAMCLI,
# METAINFO and VERSION.
if(NOT APPSTREAMCLI)
  message(FATAL_ERROR "appstreamcli is missing: scripts/deps.sh lists the package that brings it")
endif()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --pedantic --explain ${METAINFO}
  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
message(STATUS "${said}")
if(NOT status EQUAL 0 OR said MATCHES "(^|\n)[EWIP]: ")
  message(FATAL_ERROR "appstreamcli validate has findings (status ${status})")
endif()
file(READ ${METAINFO} text)
if(NOT text MATCHES "<releases>[ \t\n]*<release version=\"${VERSION}\"")
  message(FATAL_ERROR "the newest release in ${METAINFO} is not ${VERSION}")
endif()
