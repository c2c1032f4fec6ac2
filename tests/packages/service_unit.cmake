# SPDX-License-Identifier: GPL-3.0-or-later
# The console host's component installs into a scratch prefix with its manual
# pages and the systemd user unit; the unit names the installed program and
# systemd-analyze (as a user's manager would load it) finds nothing wrong
# with an instance of it. Called by ctest with BUILD_DIR and WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
find_program(analyze systemd-analyze)
if(NOT analyze)
  message(FATAL_ERROR "systemd-analyze is missing: scripts/deps.sh lists the package that brings it")
endif()
set(prefix ${WORK_DIR}/prefix)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component cli
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

foreach(file share/man/man1/quorvane-cli.1.gz share/man/man1/quorvane-script-runner.1.gz lib/systemd/user/quorvane-bot@.service)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "cmake --install did not install ${file}")
  endif()
endforeach()

set(unit ${prefix}/lib/systemd/user/quorvane-bot@.service)
file(READ ${unit} text)
if(NOT text MATCHES "\nExecStart=${prefix}/bin/quorvane-cli --config [^\n]* --keeper [^\n]* --reconnect"
   OR NOT text MATCHES "\nRestart=on-failure\n")
  message(FATAL_ERROR "the installed unit does not run ${prefix}/bin/quorvane-cli as a keeping, reconnecting bot:\n${text}")
endif()

# An instance, as `systemctl --user start quorvane-bot@check` loads it. The
# user manager's paths need a runtime folder of their own.
file(MAKE_DIRECTORY ${WORK_DIR}/units ${WORK_DIR}/runtime)
file(CHMOD ${WORK_DIR}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
configure_file(${unit} ${WORK_DIR}/units/quorvane-bot@check.service COPYONLY)
set(ENV{XDG_RUNTIME_DIR} ${WORK_DIR}/runtime)
execute_process(COMMAND ${analyze} --user verify --man=no ${WORK_DIR}/units/quorvane-bot@check.service
  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0 OR said MATCHES "quorvane-bot")
  message(FATAL_ERROR "systemd-analyze verify ended with ${status}:\n${said}")
endif()
message(STATUS "systemd-analyze --user verify: no findings")
file(REMOVE_RECURSE ${WORK_DIR})
