# SPDX-License-Identifier: MIT
# Runs README.txt's example as its reader would: the example's line, taken from
# README.txt, in a batch file in the folder of the unpacked zip, run by cmd under
# wine; the result file must hold the two lines that README.txt gives.
# usage: cmake -DZIP=... -DWORK=... -DEMULATOR=... -P ZipExample.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ZIP}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ZIP}")
endif()
# file(READ) drops the CR of each CR LF.
file(READ "${WORK}/README.txt" readme)
if(NOT readme MATCHES "\n    (objdigest\\.exe \"Creator=[^\n]*)\n")
  message(FATAL_ERROR "README.txt has no example line")
endif()
set(line "${CMAKE_MATCH_1}")
if(NOT readme MATCHES "result\\.txt then holds the two lines\n\n    ([^\n]+)\n    ([^\n]+)\n")
  message(FATAL_ERROR "README.txt gives no answer to its example")
endif()
set(expected "${CMAKE_MATCH_1}\r\n${CMAKE_MATCH_2}\r\n")
file(WRITE "${WORK}/example.bat" "@echo off\r\n${line}\r\necho status %errorlevel%\r\n")
list(JOIN EMULATOR " " emulator_text)
execute_process(COMMAND ${EMULATOR} cmd /c example.bat WORKING_DIRECTORY "${WORK}"
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
message("${emulator_text} cmd /c example.bat: ${status}\n${output}${errors}")
if(NOT EXISTS "${WORK}/result.txt")
  message(FATAL_ERROR "zip example: the example wrote no result.txt")
endif()
file(READ "${WORK}/result.txt" result HEX)
string(HEX "${expected}" expected_bytes)
if(NOT result STREQUAL expected_bytes)
  message(FATAL_ERROR "zip example: result.txt holds the bytes ${result}, README.txt says "
                      "${expected_bytes}")
endif()
if(NOT output MATCHES "status 0")
  message(FATAL_ERROR "zip example: the batch file did not see status 0")
endif()
message("zip example: README.txt's answer, 1 passed, 0 failed")
