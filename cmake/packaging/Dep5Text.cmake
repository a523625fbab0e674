# SPDX-License-Identifier: MIT
# objdigest_dep5_text(OUT FILE): FILE's text as the body of a field of a Debian
# copyright file, each line led by a blank and each empty line a ".", one line for
# each line of FILE whatever brackets, semicolons or backslashes it holds. As a
# script:
#   cmake -DINPUT=FILE -DOUTPUT=BODY -P Dep5Text.cmake
include(${CMAKE_CURRENT_LIST_DIR}/DebianChangelog.cmake)

function(objdigest_dep5_text out file)
  file(READ "${file}" text)
  objdigest_hide(text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(body "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endforeach()
  objdigest_restore(body)
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  objdigest_dep5_text(body "${INPUT}")
  file(WRITE "${OUTPUT}" "${body}")
endif()
