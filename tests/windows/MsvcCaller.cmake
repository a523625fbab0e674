# SPDX-License-Identifier: MIT
# The zip's library as a developer with Microsoft's tools uses it: MsvcCaller.c compiled
# by clang in *-pc-windows-msvc mode against the zip's headers, linked by lld-link
# against the zip's lib/objdigest.lib, which applies link.exe's rules (on x86 /SAFESEH,
# its default there), and run under wine beside the zip's objdigest.dll. Each of its
# lines is held against the one that Python's hashlib (libcrypto) and base64 give.
# There are no MSVC headers or kernel32.lib here: the caller needs no C runtime, a
# <wchar.h> that gives wchar_t is made below, and kernel32's import library is made
# from a .def of the functions that the caller imports, the way objdigest.lib is.
# usage: cmake -DZIP=... -DWORK=... -DEMULATOR=... -DCLANG=... -DLLD_LINK=... -DDLLTOOL=...
#              -DPYTHON=... -DWIDTH=32|64 -DSOURCE=MsvcCaller.c -DFULL_VERSION=... -DVERSION=...
#              -P MsvcCaller.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/stub")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf "${ZIP}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${ZIP}")
endif()

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "msvc caller: ${what} failed (${status}):\n${command}\n${output}")
  endif()
endfunction()

# On x86 the arguments' bytes follow the @ of a __stdcall name; the import library
# binds those names to the DLL's undecorated ones (-k), as objdigest.lib does.
if(WIDTH EQUAL 32)
  set(triple i686-pc-windows-msvc)
  set(machine i386)
  set(link_options /safeseh /machine:x86)
else()
  set(triple x86_64-pc-windows-msvc)
  set(machine i386:x86-64)
  set(link_options /machine:x64)
endif()
set(kernel32 "LIBRARY kernel32.dll\nEXPORTS\n")
foreach(export GetStdHandle@4 WriteFile@20 CreateFileW@28 CloseHandle@4 ExitProcess@4)
  if(NOT WIDTH EQUAL 32)
    string(REGEX REPLACE "@.*" "" export "${export}")
  endif()
  string(APPEND kernel32 "  ${export}\n")
endforeach()
file(WRITE "${WORK}/kernel32.def" "${kernel32}")
run("making kernel32.lib" ${DLLTOOL} -m ${machine} -k -d kernel32.def -l kernel32.lib)
file(WRITE "${WORK}/stub/wchar.h" "/* wchar_t, as the C library's <wchar.h> gives it. */\n#include <stddef.h>\n")

run("compiling" ${CLANG} --target=${triple} -std=c11 -O1 -ffreestanding -fno-builtin
    -Wall -Wextra -Werror -I stub -I include -c "${SOURCE}" -o caller.obj)
run("linking" ${LLD_LINK} /nologo /entry:Start /nodefaultlib /subsystem:console
    ${link_options} /out:caller.exe caller.obj lib/objdigest.lib kernel32.lib)

execute_process(COMMAND ${EMULATOR} caller.exe WORKING_DIRECTORY "${WORK}"
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
list(JOIN EMULATOR " " emulator_text)
message("${emulator_text} caller.exe: ${status}\n${output}${errors}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msvc caller: caller.exe ended with ${status}")
endif()

# The oracle: the two lines for the field text and msvc-data.bin as the caller wrote
# it, and for no data.
set(fields "Creator=\"someone@example.com\" Size=\"57\"")
set(oracle [[
import base64, hashlib, sys
fields = sys.argv[1].encode()
def lines(data):
    first = base64.b64encode(hashlib.sha1(data).digest())
    second = base64.b64encode(hashlib.sha1(fields + b"SHA1D" + first).digest())
    return first.decode() + " " + second.decode()
print(lines(open(sys.argv[2], "rb").read()))
print(lines(b""))
]])
if(NOT EXISTS "${WORK}/msvc-data.bin")
  message(FATAL_ERROR "msvc caller: caller.exe wrote no msvc-data.bin")
endif()
execute_process(COMMAND ${PYTHON} -c "${oracle}" "${fields}" msvc-data.bin WORKING_DIRECTORY "${WORK}"
                OUTPUT_VARIABLE answers RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT answers MATCHES "^([^ \n]+) ([^ \n]+)\n([^ \n]+ [^ \n]+)\n$")
  message(FATAL_ERROR "msvc caller: the oracle gave no answer (${status}): ${answers}")
endif()
set(data_lines "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
set(checksum "${CMAKE_MATCH_2}")
set(empty_lines "${CMAKE_MATCH_3}")
string(REGEX MATCHALL "[0-9]+" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
math(EXPR version_number "${major} * 10000 + ${minor} * 100 + ${patch}")

set(expected
  "version_text [${FULL_VERSION}]"
  "version_number ${version_number}"
  "digest_bytes 0 [${data_lines}] [] 0"
  "digest_bytes_empty 0 [${empty_lines}] [] 0"
  "digest_bytes_quiet 1 [] [] 0"
  "digest_file 0 [${data_lines}] [] 0"
  "digest_file_missing 1 [] [] 0"
  "digest_file_w 0 [${data_lines}] [] 0"
  "digest_file_w_no_result 2 [] [invalid argument] 16"
  "digest_file_ex 0 [${data_lines}] [] 0 outcome 0 0 0"
  # ERROR_INVALID_NAME (123), the system's own code, which the report words as EINVAL.
  "digest_file_ex_cannot_open 2 [] [cannot open 'msvc-dat*.bin': Invalid argument] 45 outcome 2 4 123"
  "digest_bytes_ex 0 [${data_lines}] [] 0 outcome 0 0 0"
  "digest_bytes_ex_quiet 1 [] [] 0 outcome 1 0 0"
  "digest_file_w_ex 0 [${data_lines}] [] 0 outcome 0 0 0"
  "digest_file_w_ex_no_result 2 [] [invalid argument] 16 outcome 2 1 0"
  "hasher_finish 0 [${data_lines}] [] 0"
  "hasher_finish_ex 0 [${data_lines}] [] 0 outcome 0 0 0"
  "checksum_line 0 [${checksum}] [] 0"
  "msvc caller: done")
string(REPLACE ";" "\\;" output "${output}")
string(REGEX REPLACE "\n$" "" output "${output}")
string(REPLACE "\n" ";" got "${output}")
list(LENGTH expected count)
list(LENGTH got got_count)
set(passed 0)
set(failed 0)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET expected ${i} want)
  set(line "(no line)")
  if(i LESS got_count)
    list(GET got ${i} line)
  endif()
  if(line STREQUAL want)
    math(EXPR passed "${passed} + 1")
  else()
    math(EXPR failed "${failed} + 1")
    message("FAILED: line ${i}: '${line}', not '${want}'")
  endif()
endforeach()
if(NOT got_count EQUAL count)
  math(EXPR failed "${failed} + 1")
  message("FAILED: ${got_count} lines, not ${count}")
endif()
if(failed GREATER 0)
  message(FATAL_ERROR "msvc caller: ${passed} passed, ${failed} failed")
endif()
message("msvc caller: ${passed} passed, 0 failed")
