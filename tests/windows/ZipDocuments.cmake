# SPDX-License-Identifier: MIT
# Reads the documents of the Windows zip as a Windows user's editor would: every
# text file (the headers too) with CR LF line ends only, UTF-8 ones marked as such,
# README.txt naming the version and each file under lib\, no empty [Unreleased]
# section opening the history, the runtimes' notices present, and the example's
# data file as it is in the sources (its digest is the README's answer).
# usage: cmake -DZIP=... -DWORK=... -DVERSION=... -DFULL_VERSION=... -DSOURCE_DIR=... -P ZipDocuments.cmake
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

# file(READ) drops the CR of a CR LF: the line ends are counted in the bytes, each
# written as two hexadecimal digits and a comma.
foreach(name README.txt LICENSE.txt CHANGELOG.txt RUNTIME-NOTICES.txt include/objdigest.h
             include/objdigest.hpp include/objdigest_version.h)
  file(READ "${WORK}/${name}" bytes HEX)
  string(REGEX REPLACE "(..)" "\\1," bytes "${bytes}")
  string(REGEX MATCHALL "0a," lf "${bytes}")
  string(REGEX MATCHALL "0d," cr "${bytes}")
  string(REGEX MATCHALL "0d,0a," crlf "${bytes}")
  list(LENGTH lf lf)
  list(LENGTH cr cr)
  list(LENGTH crlf crlf)
  if(lf EQUAL 0 OR NOT bytes MATCHES "0d,0a,$")
    fail("${name} is empty or its last line has no CR LF")
  elseif(NOT lf EQUAL crlf OR NOT cr EQUAL crlf)
    fail("${name} has ${lf} LF and ${cr} CR for ${crlf} CR LF")
  endif()
  # UTF-8 beyond ASCII needs the byte order mark for Notepad to know it.
  if(bytes MATCHES "(^|,)[89a-f]" AND NOT bytes MATCHES "^ef,bb,bf,")
    fail("${name} is not ASCII and has no byte order mark")
  endif()
endforeach()

file(READ "${WORK}/README.txt" readme)
string(REPLACE "\r" "" lines "${readme}")
string(FIND "${lines}" "\nVersion ${FULL_VERSION}.\n" at)
if(at EQUAL -1)
  fail("README.txt does not name version ${FULL_VERSION}")
endif()
file(GLOB libraries RELATIVE "${WORK}/lib" "${WORK}/lib/*")
foreach(name IN LISTS libraries)
  string(FIND "${lines}" "lib\\${name}" at)
  if(at EQUAL -1)
    fail("README.txt does not name lib\\${name}")
  endif()
endforeach()
if(readme MATCHES "@[A-Z_]+@")
  fail("README.txt holds a placeholder that was not filled in")
endif()
file(READ "${WORK}/CHANGELOG.txt" changelog)
if(changelog MATCHES "## \\[Unreleased\\]\n+## ")
  fail("CHANGELOG.txt opens with an empty [Unreleased] section")
endif()
if(NOT changelog MATCHES "\n## \\[${VERSION}\\] - [0-9-]+\n")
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
