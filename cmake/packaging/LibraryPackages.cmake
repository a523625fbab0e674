# SPDX-License-Identifier: MIT
# The Debian packages, one for each group of install components, included by
# Packaging.cmake before CPack where objdigest is the top-level project on Linux:
#   objdigest          the program, its manual page and its Debian files;
#   libobjdigest1      the shared library, in the multiarch library directory
#                      (Multi-Arch: same), with its symbols file and an ldconfig trigger;
#   libobjdigest-dev   the headers, the .so link, the static archive, the CMake package
#                      and objdigest.pc, depending on libobjdigest1 of exactly its version;
#   python3-objdigest  the Python module (Architecture: all), on libobjdigest1 of the
#                      release that first had every function it calls.
# Each has its own copyright file and changelog under /usr/share/doc/<package>/.
include(CPackComponent)

set(OBJDIGEST_LIBRARY_PACKAGES libobjdigest1 libobjdigest-dev python3-objdigest)
# The release that first had the interface OBJDIGEST_1, whose symbols name it as the
# least version that gives them, and the one that first had OBJDIGEST_1.3 (the
# incremental digest), likewise for its symbols and for the shlibs line, which names
# the release of the newest node: a package that reads no symbols file depends on a
# library with every symbol.
set(OBJDIGEST_1_RELEASE 1.2.0)
set(OBJDIGEST_1_3_RELEASE 1.3.0)
# Until that release is cut, the least library that gives OBJDIGEST_1.3 is this build's
# own, whose version sorts after the release before it and before the next: a package
# may not depend on a version above its library's.
if(PROJECT_VERSION VERSION_LESS OBJDIGEST_1_3_RELEASE)
  set(OBJDIGEST_1_3_LEAST ${OBJDIGEST_FULL_VERSION})
else()
  set(OBJDIGEST_1_3_LEAST ${OBJDIGEST_1_3_RELEASE})
endif()

# The library and the module are objdigest's code alone (it links the shared C and C++ runtimes, and
# the archive holds objdigest's objects only): the copyright file without the static
# program's paragraph.
set(OBJDIGEST_COPYRIGHT_RUNTIMES "")
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in copyright-library @ONLY)
foreach(package IN LISTS OBJDIGEST_LIBRARY_PACKAGES)
  set(doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright-library DESTINATION ${doc} RENAME copyright
          COMPONENT ${package}_debian EXCLUDE_FROM_ALL PERMISSIONS ${OBJDIGEST_FILE_MODE})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${doc}
          COMPONENT ${package}_debian EXCLUDE_FROM_ALL PERMISSIONS ${OBJDIGEST_FILE_MODE})
  # The package's lintian overrides (packaging/debian/PACKAGE.lintian-overrides), and
  # the program's for a changelog whose two newest entries share a day (Packaging.cmake).
  set(overrides "")
  set(source ${PROJECT_SOURCE_DIR}/packaging/debian/${package}.lintian-overrides)
  if(EXISTS ${source})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    file(READ ${source} overrides)
  endif()
  if(OBJDIGEST_DEBIAN_CHANGELOG_SAME_DAY)
    string(APPEND overrides
      "# The two newest releases in CHANGELOG.md are of one day, and so are their\n"
      "# entries in the changelog made from it.\n"
      "${package}: latest-changelog-entry-without-new-date [usr/${doc}/changelog.gz:1]\n")
  endif()
  if(NOT overrides STREQUAL "")
    objdigest_write_if_changed(${CMAKE_CURRENT_BINARY_DIR}/debian/${package}/lintian-overrides
                               "${overrides}")
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/${package}/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
            COMPONENT ${package}_debian EXCLUDE_FROM_ALL PERMISSIONS ${OBJDIGEST_FILE_MODE})
  endif()
endforeach()

# The control files of libobjdigest1: the symbols that dpkg-shlibdeps reads for the
# packages built against it (each with the version that first had it), the shlibs
# line for the tools that read no symbols file, and the trigger that runs ldconfig
# once for all the packages installed together, instead of the postinst and postrm
# that CPack writes (DebianPackageFields.cmake removes them).
foreach(file symbols shlibs)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/libobjdigest1.${file}.in
                 debian/libobjdigest1/${file} @ONLY)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/libobjdigest1.triggers
               debian/libobjdigest1/triggers COPYONLY)

# The library's files without the .comment section (the compilers' names) and .note,
# as a distribution's packages leave them out and as the program has them
# (CMakeLists.txt); the archive's members stay in order, with no times or owners.
# Deferred to the end of the top-level directory, where the targets exist.
function(objdigest_library_sections)
  if(NOT CMAKE_OBJCOPY)
    return()
  endif()
  foreach(target objdigest_shared objdigest_static)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --enable-deterministic-archives --remove-section=.comment
              --remove-section=.note $<TARGET_FILE:${target}>
      VERBATIM)
  endforeach()
endfunction()
cmake_language(DEFER CALL objdigest_library_sections)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL objdigest objdigest_debian runtime libobjdigest1_debian
    development libobjdigest-dev_debian python python3-objdigest_debian)
foreach(component objdigest objdigest_debian)
  cpack_add_component(${component} GROUP objdigest)
endforeach()
foreach(component runtime libobjdigest1_debian)
  cpack_add_component(${component} GROUP libobjdigest1)
endforeach()
foreach(component development libobjdigest-dev_debian)
  cpack_add_component(${component} GROUP libobjdigest-dev)
endforeach()
foreach(component python python3-objdigest_debian)
  cpack_add_component(${component} GROUP python3-objdigest)
endforeach()

# Each package's own summary and description: CPack would put the program's summary
# before every package's description.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEBIAN_OBJDIGEST_PACKAGE_NAME objdigest)
set(CPACK_DEBIAN_OBJDIGEST_DESCRIPTION
    "digest lines for instant-messaging object descriptors\n${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(library_description
    "objdigest computes the two digest values of an object descriptor: the base64
SHA-1 digest of the data file that the descriptor describes, and the checksum
over the descriptor's other fields.")
set(CPACK_DEBIAN_LIBOBJDIGEST1_PACKAGE_NAME libobjdigest1)
set(CPACK_DEBIAN_LIBOBJDIGEST1_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBOBJDIGEST1_DESCRIPTION
    "digest lines for object descriptors - shared library\n${library_description}
The library computes them in the caller's own process, through a C interface,
with the same checks and results as the program.
.
This package contains the shared library.")
set(CPACK_DEBIAN_LIBOBJDIGEST1_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_BINARY_DIR}/debian/libobjdigest1/symbols
    ${CMAKE_CURRENT_BINARY_DIR}/debian/libobjdigest1/shlibs
    ${CMAKE_CURRENT_BINARY_DIR}/debian/libobjdigest1/triggers)
set(CPACK_DEBIAN_LIBOBJDIGEST1_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_LIBOBJDIGEST-DEV_PACKAGE_NAME libobjdigest-dev)
set(CPACK_DEBIAN_LIBOBJDIGEST-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBOBJDIGEST-DEV_DESCRIPTION
    "digest lines for object descriptors - development files\n${library_description}
.
This package contains the C and C++ headers, the static library, and the files
for CMake's find_package and for pkg-config.")
# The headers and the archive need nothing at run time; the .so link is libobjdigest1's.
set(CPACK_DEBIAN_LIBOBJDIGEST-DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PYTHON3-OBJDIGEST_PACKAGE_NAME python3-objdigest)
set(CPACK_DEBIAN_PYTHON3-OBJDIGEST_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON3-OBJDIGEST_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON3-OBJDIGEST_DESCRIPTION
    "digest lines for object descriptors - Python 3 module\n${library_description}
The module objdigest computes them in the Python process, through the shared
library (ctypes), with the same checks and results as the program.
.
This package contains the Python 3 module.")
# The module is Python alone, and loads libobjdigest.so.1 by its name: a library with
# OBJDIGEST_1.3, whose functions it calls.
set(CPACK_DEBIAN_PYTHON3-OBJDIGEST_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PYTHON3-OBJDIGEST_PACKAGE_DEPENDS
    "libobjdigest1 (>= ${OBJDIGEST_1_3_LEAST}), python3:any")
# libobjdigest1 of exactly the version that CPack gives the packages.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_LIBOBJDIGEST-DEV_DEPENDS libobjdigest1)
foreach(package IN LISTS OBJDIGEST_LIBRARY_PACKAGES)
  string(TOUPPER ${package} name)
  set(CPACK_DEBIAN_${name}_PACKAGE_SOURCE objdigest)
endforeach()
set(CPACK_OBJDIGEST_MULTI_ARCH_SAME libobjdigest1)
