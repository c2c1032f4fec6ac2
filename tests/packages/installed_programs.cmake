# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree into a scratch prefix and runs the installed programs
# with nothing on LD_LIBRARY_PATH: they find the installed library through
# their RPATH ($ORIGIN/../lib). Called by ctest with BUILD_DIR and WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK_DIR}/prefix
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
# The build tree's own library must not be what they find.
file(REMOVE_RECURSE ${WORK_DIR}/elsewhere)
file(RENAME ${WORK_DIR}/prefix ${WORK_DIR}/elsewhere)
set(prefix ${WORK_DIR}/elsewhere)
unset(ENV{LD_LIBRARY_PATH})

execute_process(COMMAND readelf -d ${prefix}/bin/quorvane-cli OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
if(NOT dynamic MATCHES "R(UN)?PATH[^\n]*\\[\\$ORIGIN/\\.\\./lib\\]")
  message(FATAL_ERROR "the installed quorvane-cli has no $ORIGIN/../lib RPATH:\n${dynamic}")
endif()

# LANGUAGE=de: the installed program finds its installed translations.
foreach(run "bin/quorvane-cli;--version;quorvane-cli [0-9]+\\.[0-9]+" "bin/dravel;--help;--config <file>"
    "bin/dravel;--version;^Dravel [0-9]+\\.[0-9]+\\.[0-9]+" "bin/dravel;--help;Ein Chatprogramm;de")
  list(GET run 0 program)
  list(GET run 1 option)
  list(GET run 2 expected)
  set(language en)
  list(LENGTH run fields)
  if(fields GREATER 3)
    list(GET run 3 language)
  endif()
  set(ENV{LANGUAGE} ${language})
  execute_process(COMMAND ${prefix}/${program} ${option} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT out MATCHES "${expected}")
    message(FATAL_ERROR "installed ${program} ${option} ended with ${status}:\n${out}\n${err}")
  endif()
  message(STATUS "installed ${program} ${option} (${language}): ok")
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
