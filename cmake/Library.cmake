# SPDX-License-Identifier: MIT
# The library: the C interface of src/include/objdigest.h over the core that the
# program links, as a shared library (objdigest_shared: libobjdigest.so.1 on Linux,
# objdigest.dll on Windows) and a static one (objdigest_static: libobjdigest.a), with
# objdigest.hpp, the C++ face over it.
#
# objdigest::objdigest is the shared library where objdigest is the top-level project,
# which installs both with their CMake package and objdigest.pc. Embedded (through
# add_subdirectory or FetchContent) it is the static library, linked into the
# parent's programs, so that they need no library file beside them at run time; the
# shared one is then built only when a parent asks for objdigest_shared, and the
# parent's install gets nothing of either.
include(GNUInstallDirs)

# The version text, with a +git suffix between releases where the top-level file
# has set it.
if(NOT DEFINED OBJDIGEST_FULL_VERSION)
  set(OBJDIGEST_FULL_VERSION ${PROJECT_VERSION})
endif()

set(OBJDIGEST_GENERATED_INCLUDE ${PROJECT_BINARY_DIR}/include)
configure_file(${PROJECT_SOURCE_DIR}/src/include/objdigest_version.h.in
               ${OBJDIGEST_GENERATED_INCLUDE}/objdigest_version.h @ONLY)
set(OBJDIGEST_PUBLIC_HEADERS
    ${PROJECT_SOURCE_DIR}/src/include/objdigest.h ${PROJECT_SOURCE_DIR}/src/include/objdigest.hpp
    ${OBJDIGEST_GENERATED_INCLUDE}/objdigest_version.h)

# The core goes into a shared library too: position-independent, and nothing of it
# visible outside the library but what the interface exports.
set_target_properties(objdigest_tool PROPERTIES
  POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# GCC binds inline variables that stay in the objects (the digest's constant tables,
# under the sanitizers) as STB_GNU_UNIQUE, which objcopy cannot make local in the
# archive below: weak, as other compilers bind them, they become local with the rest.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(OBJDIGEST_NO_GNU_UNIQUE -fno-gnu-unique)
endif()
target_compile_options(objdigest_tool PRIVATE ${OBJDIGEST_NO_GNU_UNIQUE})

# objdigest_add_library(TARGET TYPE [EXCLUDE_FROM_ALL]): the interface's unit built as
# a TYPE library.
function(objdigest_add_library target type)
  add_library(${target} ${type} ${ARGN} ${PROJECT_SOURCE_DIR}/src/Library.cpp ${OBJDIGEST_PUBLIC_HEADERS})
  target_include_directories(${target}
    PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src/include>
           $<BUILD_INTERFACE:${OBJDIGEST_GENERATED_INCLUDE}>
           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    PRIVATE ${PROJECT_SOURCE_DIR}/src)
  # objdigest.hpp needs C++17 (std::string_view, std::filesystem) of its users, whose
  # compiler may default to less: clang++ 14 compiles C++14.
  target_compile_features(${target} PRIVATE cxx_std_20 INTERFACE cxx_std_17)
  target_compile_definitions(${target} PRIVATE OBJDIGEST_BUILDING
                             OBJDIGEST_VERSION_TEXT="${OBJDIGEST_FULL_VERSION}")
  target_compile_options(${target} PRIVATE ${OBJDIGEST_WARNINGS} ${OBJDIGEST_NO_GNU_UNIQUE})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME objdigest POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

if(PROJECT_IS_TOP_LEVEL)
  set(OBJDIGEST_LIBRARY_BUILT)
else()
  set(OBJDIGEST_LIBRARY_BUILT EXCLUDE_FROM_ALL)
endif()
objdigest_add_library(objdigest_shared SHARED ${OBJDIGEST_LIBRARY_BUILT})
target_link_libraries(objdigest_shared PRIVATE objdigest_tool)
set_target_properties(objdigest_shared PROPERTIES
  VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR} EXPORT_NAME objdigest)
if(NOT WIN32 AND NOT APPLE)
  # Only the interface's names, under one version node: hidden visibility alone
  # still lets template instantiations and the like through.
  set(map ${PROJECT_SOURCE_DIR}/src/libobjdigest.map)
  target_link_options(objdigest_shared PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET objdigest_shared APPEND PROPERTY LINK_DEPENDS ${map})
endif()

# The archive holds the core's objects too, so that it is the one file to link.
objdigest_add_library(objdigest_static STATIC ${OBJDIGEST_LIBRARY_BUILT})
target_sources(objdigest_static PRIVATE $<TARGET_OBJECTS:objdigest_tool>)
target_compile_definitions(objdigest_static PUBLIC OBJDIGEST_STATIC)
set_target_properties(objdigest_static PROPERTIES EXPORT_NAME objdigest_static)
# A caller that links with the C compiler, as a project of C alone does (its CMake
# passes over the C++ that the target's link languages name), links the C++ runtime
# through the target, as objdigest.pc's Libs.private names it.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT WIN32 AND NOT APPLE)
  target_link_libraries(objdigest_static INTERFACE $<$<LINK_LANGUAGE:C>:stdc++> $<$<LINK_LANGUAGE:C>:m>)
endif()
# On ELF systems the archive is one relocatable object whose only global symbols are
# the interface's functions, as the shared library's only exports are. Its members'
# own names are in namespace objdigest, objdigest.hpp's: a caller's function of the
# same name would otherwise replace the library's, or fail to link beside it, and
# template instantiations would be shared with the caller's. Out of their COMDAT
# groups, the sections of the now local copies stay whatever the caller defines.
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  if(NOT CMAKE_LINKER OR NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "the static library needs the linker and objcopy of ${CMAKE_CXX_COMPILER}")
  endif()
  set(object ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/objdigest_static.dir/objdigest.o)
  add_custom_command(TARGET objdigest_static POST_BUILD
    COMMAND ${CMAKE_LINKER} -r --whole-archive $<TARGET_FILE:objdigest_static> -o ${object}
    COMMAND ${CMAKE_OBJCOPY} --remove-section=.group --wildcard
            --keep-global-symbol=objdigest_* ${object}
    COMMAND ${CMAKE_COMMAND} -E rm -f $<TARGET_FILE:objdigest_static>
    COMMAND ${CMAKE_AR} rcsD $<TARGET_FILE:objdigest_static> ${object}
    VERBATIM)
endif()

# The archive's objects with their internals left global, for the tests that reach
# past the interface (the incremental digest started with a chosen build); never
# installed.
objdigest_add_library(objdigest_library_internals STATIC EXCLUDE_FROM_ALL)
target_sources(objdigest_library_internals PRIVATE $<TARGET_OBJECTS:objdigest_tool>)
target_compile_definitions(objdigest_library_internals PUBLIC OBJDIGEST_STATIC)
set_target_properties(objdigest_library_internals PROPERTIES OUTPUT_NAME objdigest-internals)

if(PROJECT_IS_TOP_LEVEL)
  add_library(objdigest::objdigest ALIAS objdigest_shared)
else()
  add_library(objdigest::objdigest ALIAS objdigest_static)
endif()
add_library(objdigest::objdigest_static ALIAS objdigest_static)

# The install: the shared library in the runtime component; the headers, the link
# to it, the archive, the CMake package and objdigest.pc in the development one. The
# Windows zips hold their own layout.
if(PROJECT_IS_TOP_LEVEL AND NOT WIN32)
  include(CMakePackageConfigHelpers)
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/objdigest)
  install(TARGETS objdigest_shared objdigest_static EXPORT objdigest-targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                  NAMELINK_COMPONENT development PERMISSIONS ${OBJDIGEST_FILE_MODE}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
                  PERMISSIONS ${OBJDIGEST_FILE_MODE})
  install(FILES ${OBJDIGEST_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          COMPONENT development PERMISSIONS ${OBJDIGEST_FILE_MODE})
  install(EXPORT objdigest-targets NAMESPACE objdigest:: DESTINATION ${package_dir}
          COMPONENT development PERMISSIONS ${OBJDIGEST_FILE_MODE})
  set(config ${PROJECT_BINARY_DIR}/objdigest-config.cmake)
  file(WRITE ${config}.in
    "# objdigest's CMake package: objdigest::objdigest, the shared library, and\n"
    "# objdigest::objdigest_static, the archive, which brings the C++ runtime with it.\n"
    "include(\"\${CMAKE_CURRENT_LIST_DIR}/objdigest-targets.cmake\")\n")
  configure_file(${config}.in ${config} COPYONLY)
  # 1.x.y answers any request for 1.0 to 1.x.
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/objdigest-config-version.cmake
                                   COMPATIBILITY SameMajorVersion)
  install(FILES ${config} ${PROJECT_BINARY_DIR}/objdigest-config-version.cmake
          DESTINATION ${package_dir} COMPONENT development PERMISSIONS ${OBJDIGEST_FILE_MODE})
  # pkg-config: the prefix found from where the file lies, so that the installed tree
  # may move.
  file(RELATIVE_PATH OBJDIGEST_PC_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
       ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" OBJDIGEST_PC_PREFIX "\${pcfiledir}/${OBJDIGEST_PC_PREFIX}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/objdigest.pc.in ${PROJECT_BINARY_DIR}/objdigest.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/objdigest.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
          COMPONENT development PERMISSIONS ${OBJDIGEST_FILE_MODE})
  # The Python module, in the component python: where Debian's python3 looks for the
  # system's packages under /usr (under /usr/local it looks in
  # lib/python3.X/dist-packages, which OBJDIGEST_PYTHON_DIR may name instead).
  set(OBJDIGEST_PYTHON_DIR lib/python3/dist-packages CACHE STRING
      "Where the Python module objdigest is installed, under the prefix")
  message(STATUS "The Python module: ${OBJDIGEST_PYTHON_DIR}/objdigest under the install prefix")
  install(FILES ${PROJECT_SOURCE_DIR}/python/objdigest/__init__.py
          DESTINATION ${OBJDIGEST_PYTHON_DIR}/objdigest COMPONENT python
          PERMISSIONS ${OBJDIGEST_FILE_MODE})
  install(CODE "message(STATUS \"The Python module objdigest is in \${CMAKE_INSTALL_PREFIX}/${OBJDIGEST_PYTHON_DIR}: python3 finds it where that directory is on its sys.path\")"
          COMPONENT python)
endif()
