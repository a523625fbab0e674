# SPDX-License-Identifier: MIT
# Reads the documents of the Windows zip as a Windows user's editor would: every
# text file with CR LF line ends only, README.txt naming the version, no empty
# [Unreleased] section opening the history, the runtimes' notices present, and the
# example's data file as it is in the sources (its digest is the README's answer).
# usage: cmake -DZIP=... -DWORK=... -DVERSION=... -DSOURCE_DIR=... -P ZipDocuments.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ZIP}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ZIP}")
endif()
set(failures 0)
macro(fail text)
  message("FAILED: ${text}")
  math(EXPR failures "${failures} + 1")
endmacro()

foreach(name README.txt LICENSE.txt CHANGELOG.txt RUNTIME-NOTICES.txt)
  file(READ "${WORK}/${name}" text)
  string(REPLACE "\r\n" "" without_crlf "${text}")
  if(text STREQUAL "" OR NOT text MATCHES "\r\n$")
    fail("${name} is empty or its last line has no CR LF")
  elseif(without_crlf MATCHES "[\r\n]")
    fail("${name} has a line end other than CR LF")
  endif()
endforeach()

file(READ "${WORK}/README.txt" readme)
if(NOT readme MATCHES "\r\nVersion ${VERSION}\\.\r\n")
  fail("README.txt does not name version ${VERSION}")
endif()
if(readme MATCHES "@[A-Z_]+@")
  fail("README.txt holds a placeholder that was not filled in")
endif()
file(READ "${WORK}/CHANGELOG.txt" changelog)
if(changelog MATCHES "## \\[Unreleased\\][\r\n]+## ")
  fail("CHANGELOG.txt opens with an empty [Unreleased] section")
endif()
if(NOT changelog MATCHES "\r\n## \\[${VERSION}\\] - [0-9-]+\r\n")
  fail("CHANGELOG.txt has no section for ${VERSION}")
endif()
file(READ "${WORK}/RUNTIME-NOTICES.txt" notices)
foreach(part "GCC RUNTIME LIBRARY EXCEPTION" "Version 3.1, 31 March 2009" "License: ZPL-2.1"
             "mingw-w64-libraries/winpthreads")
  string(FIND "${notices}" "${part}" at)
  if(at EQUAL -1)
    fail("RUNTIME-NOTICES.txt lacks '${part}'")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/picture.txt"
                        "${SOURCE_DIR}/examples/picture.txt" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("picture.txt differs from examples/picture.txt")
endif()

if(failures GREATER 0)
  message(FATAL_ERROR "zip documents: ${failures} failed")
endif()
message("zip documents: checked, 0 failed")
