# SPDX-License-Identifier: GPL-3.0-or-later
# A program's manual page describes exactly the options its --help lists:
# every option of --help is the heading of an entry (a line after .TP) of
# the page, and every such heading is an option of --help. Called by ctest
# with PROGRAM and PAGE (the troff source).

execute_process(COMMAND ${PROGRAM} --help RESULT_VARIABLE status OUTPUT_VARIABLE help ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with ${status}:\n${help}\n${err}")
endif()

# Options of a line: "-h, --help", "--server HOST[:PORT]", "-v, --version".
function(options_of text out)
  set(found)
  string(REGEX MATCHALL "(^|[ ,\"])--?[a-zA-Z][-a-zA-Z0-9]*" tokens "${text}")
  foreach(token ${tokens})
    string(REGEX REPLACE "^[ ,\"]" "" token "${token}")
    list(APPEND found ${token})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# --help: the options that start an indented line.
string(REPLACE ";" "\\;" help "${help}")
string(REPLACE "\n" ";" help_lines "${help}")
set(help_options)
foreach(line IN LISTS help_lines)
  if(line MATCHES "^[ \t]+(-[-a-zA-Z?][^ ,]*(, -[^ ,]+)*)")
    options_of("${CMAKE_MATCH_1}" found)
    list(APPEND help_options ${found})
  endif()
endforeach()
list(REMOVE_DUPLICATES help_options)
if(NOT help_options)
  message(FATAL_ERROR "no options found in ${PROGRAM} --help:\n${help}")
endif()

# The page: the heading after each .TP, with troff's escapes undone.
file(STRINGS ${PAGE} page_lines)
set(page_options)
set(heading FALSE)
foreach(line IN LISTS page_lines)
  if(heading)
    string(REPLACE "\\-" "-" line "${line}")
    string(REGEX REPLACE "\\\\f[BIRP]" "" line "${line}")
    string(REGEX REPLACE "^\\.[A-Z]+ " "" line "${line}")
    options_of(" ${line}" found)
    list(APPEND page_options ${found})
  endif()
  set(heading FALSE)
  if(line STREQUAL ".TP")
    set(heading TRUE)
  endif()
endforeach()
list(REMOVE_DUPLICATES page_options)

set(missing ${help_options})
list(REMOVE_ITEM missing ${page_options})
set(stale ${page_options})
list(REMOVE_ITEM stale ${help_options})
message(STATUS "--help: ${help_options}")
if(missing OR stale)
  message(FATAL_ERROR "${PAGE} and ${PROGRAM} --help differ:\n  not in the page: ${missing}\n  not in --help: ${stale}")
endif()
