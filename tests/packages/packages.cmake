# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages from the build tree (cpack), then checks them as a
# user's system would see them: lintian reports no errors and no warnings but
# explained ones, every package carries its manual pages, no packaged program
# carries an RPATH, the extracted contents run (the library found through
# LD_LIBRARY_PATH, as an installed package finds it in the system's folder),
# and a host builds against the extracted libquorvane-dev with
# find_package(Quorvane). Called by ctest with BUILD_DIR, SOURCE_DIR, WORK_DIR
# and SANITIZE.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
foreach(tool cpack lintian dpkg-deb dpkg-shlibdeps readelf)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message(FATAL_ERROR "${tool} is missing: scripts/deps.sh lists the packages that bring it")
  endif()
endforeach()

execute_process(COMMAND ${found_cpack} -G DEB --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/out
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${out}")
endif()
set(names libquorvane0 libquorvane-dev quorvane-cli dravel)
foreach(name ${names})
  file(GLOB deb ${WORK_DIR}/out/${name}_*.deb)
  if(NOT deb)
    message(FATAL_ERROR "no ${name} package was built:\n${out}")
  endif()
  set(deb_${name} ${deb})
  file(SIZE ${deb} size)
  execute_process(COMMAND ${found_dpkg-deb} --field ${deb} Depends OUTPUT_VARIABLE depends)
  string(STRIP "${depends}" depends)
  message(STATUS "${name}: ${size} bytes; Depends: ${depends}")
endforeach()

# lintian: no errors, and no warning but those lintian_explained.txt explains
# (a line "PACKAGE TAG  why"); notes are printed for the reader.
execute_process(COMMAND ${found_lintian} --no-tag-display-limit ${deb_libquorvane0} ${deb_libquorvane-dev}
  ${deb_quorvane-cli} ${deb_dravel} OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE status)
message(STATUS "lintian:\n${report}")
if(report MATCHES "(^|\n)E: ")
  message(FATAL_ERROR "lintian reports errors")
endif()
file(STRINGS ${SOURCE_DIR}/lintian_explained.txt explained_lines REGEX "^[a-z0-9]")
set(explained)
foreach(line IN LISTS explained_lines)
  if(line MATCHES "^([^ ]+) ([^ ]+)")
    list(APPEND explained "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
  endif()
endforeach()
string(REGEX MATCHALL "(^|\n)W: [^:\n]+: [^ \n]+" warnings "${report}")
set(unexplained)
foreach(warning IN LISTS warnings)
  string(REGEX REPLACE "^\n?W: ([^:]+): (.+)$" "\\1 \\2" key "${warning}")
  list(FIND explained "${key}" at)
  if(at EQUAL -1)
    list(APPEND unexplained "${key}")
  endif()
endforeach()
if(unexplained)
  list(REMOVE_DUPLICATES unexplained)
  string(REPLACE ";" "\n  " unexplained "${unexplained}")
  message(FATAL_ERROR "lintian warnings not explained in lintian_explained.txt:\n  ${unexplained}")
endif()

# Extracted as dpkg would install them.
set(root ${WORK_DIR}/root)
foreach(name ${names})
  execute_process(COMMAND ${found_dpkg-deb} -x ${deb_${name}} ${root} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(program usr/bin/quorvane-cli usr/bin/dravel usr/lib/libquorvane.so.0)
  execute_process(COMMAND ${found_readelf} -d ${root}/${program} OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
  if(dynamic MATCHES "R(UN)?PATH")
    message(FATAL_ERROR "the packaged ${program} carries an RPATH:\n${dynamic}")
  endif()
endforeach()
foreach(file usr/share/man/man1/dravel.1.gz usr/share/man/man1/quorvane-cli.1.gz
        usr/share/man/man1/quorvane-script-runner.1.gz usr/share/metainfo/org.quorvane.dravel.metainfo.xml
        usr/share/dravel/translations/dravel_de.qm)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "no package holds /${file}")
  endif()
endforeach()
file(READ ${root}/usr/lib/systemd/user/quorvane-bot@.service unit)
if(NOT unit MATCHES "\nExecStart=/usr/bin/quorvane-cli ")
  message(FATAL_ERROR "the packaged unit does not run /usr/bin/quorvane-cli:\n${unit}")
endif()
set(ENV{LD_LIBRARY_PATH} ${root}/usr/lib)
execute_process(COMMAND ${root}/usr/bin/quorvane-cli --version OUTPUT_VARIABLE version RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT version MATCHES "^quorvane-cli [0-9]")
  message(FATAL_ERROR "the extracted quorvane-cli --version ended with ${status}: ${version}")
endif()
message(STATUS "extracted: ${version}")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR}/packaged_host -B ${WORK_DIR}/host -G Ninja
  -DCMAKE_PREFIX_PATH=${root}/usr -DHOST_SANITIZE=${SANITIZE} OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/host OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${WORK_DIR}/host/packaged_host OUTPUT_VARIABLE said RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT said MATCHES "^00000000FF0A")
  message(FATAL_ERROR "the host built against the extracted libquorvane-dev ended with ${status}: ${said}")
endif()
message(STATUS "host against the extracted libquorvane-dev: ${said}")
file(REMOVE_RECURSE ${WORK_DIR})
