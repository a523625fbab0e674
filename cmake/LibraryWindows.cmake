# SPDX-License-Identifier: MIT
# objdigest.dll as mingw-w64 builds it, and its place in the zip.
#   - Its exports are the names of packaging/windows/objdigest.def, undecorated on
#     both widths. On 32-bit Windows the functions are __stdcall (OBJDIGEST_CALL),
#     which GCC decorates as name@bytes: the DLL is linked with --kill-at, and its
#     import library is made by dlltool from the .def with -k, so that it resolves
#     the decorated names that the header's declarations give a caller and imports
#     the undecorated ones. The 64-bit DLL takes a copy of the .def without the @
#     parts, under a comment of its own.
#   - The C, C++ and threads runtimes are linked statically: a caller needs no DLL
#     but the system's.
#   - It pins itself on its first load (src/DllEntry.cpp): the static runtimes leave
#     a TLS index and memory behind at each unload.
#   - A version resource, and SOURCE_DATE_EPOCH as the PE timestamp.
#   - An import library for Microsoft's toolchain too (objdigest.lib, for link.exe and
#     lld-link), made from the same .def by llvm-dlltool, with -k on 32-bit Windows for
#     the same reason. Its members are short import descriptions, which link under
#     /SAFESEH, x86's default there; GNU dlltool's are objects that do not declare
#     themselves safe for it, which such a link refuses.
#   - In the zip: objdigest.dll beside objdigest.exe, the import libraries and the .def
#     under lib/, the headers under include/ with CR LF line ends, as the other texts.
if(NOT MINGW OR NOT TARGET objdigest_shared)
  return()
endif()

set_target_properties(objdigest_shared PROPERTIES PREFIX "" IMPORT_PREFIX lib IMPORT_SUFFIX .dll.a)
set(def ${PROJECT_SOURCE_DIR}/packaging/windows/objdigest.def)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  find_program(OBJDIGEST_DLLTOOL ${OBJDIGEST_MINGW_TRIPLET}-dlltool REQUIRED)
  target_link_options(objdigest_shared PRIVATE -Wl,--kill-at)
  # ld's import library would name the undecorated symbols, which no __stdcall
  # declaration resolves to.
  add_custom_command(TARGET objdigest_shared POST_BUILD
    COMMAND ${OBJDIGEST_DLLTOOL} --deterministic-libraries --kill-at --input-def ${def}
            --dllname objdigest.dll --output-lib $<TARGET_LINKER_FILE_NAME:objdigest_shared>
    WORKING_DIRECTORY $<TARGET_LINKER_FILE_DIR:objdigest_shared>
    VERBATIM)
  set(OBJDIGEST_DEF_FILE ${def})
else()
  file(READ ${def} text)
  string(REGEX REPLACE "@[0-9]+" "" text "${text}")
  string(REGEX REPLACE "\n(;[^\n]*\n)+LIBRARY" "\n\
; The exports of the 64-bit objdigest.dll, whose functions' names are undecorated:\n\
; it exports them as they stand here, and its import library resolves them.\n\
LIBRARY" text "${text}")
  set(OBJDIGEST_DEF_FILE ${CMAKE_CURRENT_BINARY_DIR}/windows/objdigest.def)
  objdigest_write_if_changed(${OBJDIGEST_DEF_FILE} "${text}")
endif()
target_sources(objdigest_shared PRIVATE ${OBJDIGEST_DEF_FILE} ${PROJECT_SOURCE_DIR}/src/DllEntry.cpp)
target_link_options(objdigest_shared PRIVATE -static)

find_program(OBJDIGEST_LLVM_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)
set(OBJDIGEST_MSVC_IMPORT_LIBRARY ${CMAKE_CURRENT_BINARY_DIR}/windows/objdigest.lib)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(options -m i386 -k)
else()
  set(options -m i386:x86-64)
endif()
add_custom_command(OUTPUT ${OBJDIGEST_MSVC_IMPORT_LIBRARY}
  COMMAND ${OBJDIGEST_LLVM_DLLTOOL} ${options} -D objdigest.dll -d ${OBJDIGEST_DEF_FILE}
          -l ${OBJDIGEST_MSVC_IMPORT_LIBRARY}
  DEPENDS ${OBJDIGEST_DEF_FILE}
  VERBATIM)
add_custom_target(objdigest_msvc_import_library ALL DEPENDS ${OBJDIGEST_MSVC_IMPORT_LIBRARY})


configure_file(packaging/windows/objdigest-dll.rc.in objdigest-dll.rc @ONLY)
target_sources(objdigest_shared PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/objdigest-dll.rc)
set_property(TARGET objdigest_shared PROPERTY RULE_LAUNCH_LINK
             "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${OBJDIGEST_SOURCE_DATE_EPOCH}")

install(TARGETS objdigest_shared RUNTIME DESTINATION . PERMISSIONS ${OBJDIGEST_PROGRAM_MODE}
        ARCHIVE DESTINATION lib PERMISSIONS ${OBJDIGEST_FILE_MODE})
install(FILES ${OBJDIGEST_DEF_FILE} ${OBJDIGEST_MSVC_IMPORT_LIBRARY} DESTINATION lib
        PERMISSIONS ${OBJDIGEST_FILE_MODE})
set(headers "")
foreach(header IN LISTS OBJDIGEST_PUBLIC_HEADERS)
  get_filename_component(name ${header} NAME)
  objdigest_windows_file(${header} ${CMAKE_CURRENT_BINARY_DIR}/windows/include/${name})
  list(APPEND headers ${CMAKE_CURRENT_BINARY_DIR}/windows/include/${name})
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${OBJDIGEST_PUBLIC_HEADERS})
install(FILES ${headers} DESTINATION include PERMISSIONS ${OBJDIGEST_FILE_MODE})
