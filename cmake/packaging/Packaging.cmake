# SPDX-License-Identifier: MIT
# The install rules and, where objdigest is the top-level project, its packages: the
# Debian package and the Windows zips. The same commit gives the same bytes whatever
# the directory, the umask, the user or the time of the build (SourceDateEpoch.cmake).
include(GNUInstallDirs)
include(${PROJECT_SOURCE_DIR}/cmake/release/SourceDateEpoch.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Dep5Text.cmake)

# The maintainers' address, in this one place: the Debian package's Maintainer field,
# its copyright and changelog files, and the manual page. A packager changes it here,
# or with -DOBJDIGEST_CONTACT="Name <address>".
if(NOT DEFINED OBJDIGEST_CONTACT)
  set(OBJDIGEST_CONTACT "objdigest maintainers <objdigest@example.org>")
endif()

# Modes that do not depend on the umask: the directories that installing creates (as
# far as the umask lets them: CPackStagedModes.cmake sees to the packages), and each
# file's, are given.
if(NOT DEFINED CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS)
  set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
      OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
set(OBJDIGEST_FILE_MODE OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(OBJDIGEST_PROGRAM_MODE ${OBJDIGEST_FILE_MODE} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)

# What the build reads from the sources at configure time, so that a change to one
# of them configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE
             ${PROJECT_SOURCE_DIR}/cmake/release/source-date-epoch
             ${PROJECT_SOURCE_DIR}/packaging/gcc-runtime-library-exception-3.1.txt
             ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
             ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
             ${PROJECT_SOURCE_DIR}/packaging/windows/RUNTIME-NOTICES.txt.in)

# objdigest_write_if_changed(PATH CONTENT): writes PATH unless it holds CONTENT already,
# so that nothing that depends on it is built again for nothing.
function(objdigest_write_if_changed path content)
  if(EXISTS "${path}")
    # Compared as bytes: file(READ) would drop the CR of a CR LF.
    file(READ "${path}" old HEX)
    string(HEX "${content}" new)
    if(old STREQUAL new)
      return()
    endif()
  endif()
  file(WRITE "${path}" "${content}")
endfunction()

# objdigest_owning_package(OUT FILE): the Debian package that installed FILE (a name
# such as libc6-dev:amd64), or "" when there is none or no dpkg-query.
function(objdigest_owning_package out file)
  set(${out} "" PARENT_SCOPE)
  find_program(dpkg_query dpkg-query NO_CACHE)
  if(NOT dpkg_query OR NOT EXISTS "${file}")
    return()
  endif()
  file(REAL_PATH "${file}" file)
  execute_process(COMMAND ${dpkg_query} -S "${file}" OUTPUT_VARIABLE owner
                  RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND owner MATCHES "^([^ ,:]+(:[^ ,:]+)?)[,:]")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  endif()
endfunction()

# objdigest_compiler_library_package(OUT LIBRARY): the package of the file that the C++
# compiler links for LIBRARY (libc.a, say).
function(objdigest_compiler_library_package out library)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  objdigest_owning_package(package "${path}")
  set(${out} "${package}" PARENT_SCOPE)
endfunction()

set(OBJDIGEST_GCC_EXCEPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/gcc-runtime-library-exception-3.1.txt)

if(WIN32)
  # The zip's layout: the program, its documents and the example's data file side by
  # side. The documents have CR LF line ends, which every Windows editor shows.
  set(windows ${CMAKE_CURRENT_BINARY_DIR}/windows)
  # objdigest_windows_text(OUTPUT TEXT): writes TEXT with CR LF line ends, and led by a
  # byte order mark when it is not ASCII, by which Notepad knows UTF-8.
  function(objdigest_windows_text output text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    string(HEX "${text}" bytes)
    string(REGEX REPLACE "(..)" "\\1," bytes "${bytes}")
    if(bytes MATCHES "(^|,)[89a-f]")
      string(ASCII 239 187 191 byte_order_mark)
      string(PREPEND text "${byte_order_mark}")
    endif()
    objdigest_write_if_changed("${output}" "${text}")
  endfunction()
  # objdigest_windows_file(INPUT OUTPUT [NAME...]): INPUT with CR LF line ends and each
  # @NAME@ replaced by the value of NAME.
  function(objdigest_windows_file input output)
    file(READ "${input}" text)
    foreach(name IN LISTS ARGN)
      string(REPLACE "@${name}@" "${${name}}" text "${text}")
    endforeach()
    objdigest_windows_text("${output}" "${text}")
  endfunction()
  objdigest_windows_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${windows}/README.txt
                         OBJDIGEST_FULL_VERSION)
  objdigest_windows_file(${PROJECT_SOURCE_DIR}/LICENSE ${windows}/LICENSE.txt)
  # The history of the releases: an [Unreleased] heading with nothing under it is left out.
  file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md changelog)
  string(REGEX REPLACE "## \\[Unreleased\\]\n+(## \\[)" "\\1" changelog "${changelog}")
  objdigest_windows_text(${windows}/CHANGELOG.txt "${changelog}")
  set(OBJDIGEST_WINDOWS_DOCUMENTS ${windows}/README.txt ${windows}/LICENSE.txt
      ${windows}/CHANGELOG.txt)
  if(MINGW AND PROJECT_IS_TOP_LEVEL)
    # The program holds the mingw-w64 runtime and GCC's libstdc++ and libgcc, linked
    # statically: their notices go with it in the zip, the runtime's as Debian's
    # package of it records them.
    objdigest_compiler_library_package(OBJDIGEST_MINGW_W64_PACKAGE libmingwex.a)
    string(REGEX REPLACE ":.*" "" OBJDIGEST_MINGW_W64_PACKAGE "${OBJDIGEST_MINGW_W64_PACKAGE}")
    set(mingw_copyright /usr/share/doc/${OBJDIGEST_MINGW_W64_PACKAGE}/copyright)
    if(OBJDIGEST_MINGW_W64_PACKAGE STREQUAL "" OR NOT EXISTS ${mingw_copyright})
      message(FATAL_ERROR "The copyright file of the mingw-w64 runtime's Debian package, "
                          "whose notices the zip carries, is not found")
    endif()
    execute_process(COMMAND dpkg-query -W "-f=\${Version}" ${OBJDIGEST_MINGW_W64_PACKAGE}
                    OUTPUT_VARIABLE OBJDIGEST_MINGW_W64_VERSION)
    file(READ ${mingw_copyright} OBJDIGEST_MINGW_W64_COPYRIGHT)
    file(READ ${OBJDIGEST_GCC_EXCEPTION_FILE} OBJDIGEST_GCC_EXCEPTION)
    objdigest_windows_file(${PROJECT_SOURCE_DIR}/packaging/windows/RUNTIME-NOTICES.txt.in
                           ${windows}/RUNTIME-NOTICES.txt
                           OBJDIGEST_GCC_EXCEPTION OBJDIGEST_MINGW_W64_PACKAGE
                           OBJDIGEST_MINGW_W64_VERSION OBJDIGEST_MINGW_W64_COPYRIGHT)
    list(APPEND OBJDIGEST_WINDOWS_DOCUMENTS ${windows}/RUNTIME-NOTICES.txt)
  endif()
  install(TARGETS objdigest RUNTIME DESTINATION . PERMISSIONS ${OBJDIGEST_PROGRAM_MODE})
  install(FILES ${OBJDIGEST_WINDOWS_DOCUMENTS} examples/picture.txt DESTINATION .
          PERMISSIONS ${OBJDIGEST_FILE_MODE})
else()
  # What any install gets: the program, its manual page, its licence, README and the
  # documents of doc/ that README names, in doc/ beside it as in the sources. The
  # Debian package's own files are the component objdigest_debian below, which only
  # the package installs.
  install(TARGETS objdigest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT objdigest
          PERMISSIONS ${OBJDIGEST_PROGRAM_MODE})
  install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT objdigest_documents PERMISSIONS ${OBJDIGEST_FILE_MODE})
  install(FILES doc/packaging.md doc/performance.md doc/releasing.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc
          COMPONENT objdigest_documents PERMISSIONS ${OBJDIGEST_FILE_MODE})
  # The manual page and the Debian changelog, gzipped without names or times in the
  # header (gzip -9n), so that every build gives the same bytes.
  find_program(OBJDIGEST_GZIP gzip REQUIRED NO_CACHE)
  set(OBJDIGEST_GZIP ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${OBJDIGEST_SOURCE_DATE_EPOCH}
      ${OBJDIGEST_GZIP} -9n)
  configure_file(man/objdigest.1.in objdigest.1 @ONLY)
  set(gzipped objdigest.1)
  if(PROJECT_IS_TOP_LEVEL)
    # The changelog holds the bullets of CHANGELOG.md, which the package does not ship.
    objdigest_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md
                               ${CMAKE_CURRENT_BINARY_DIR}/changelog.new "${OBJDIGEST_CONTACT}")
    file(READ ${CMAKE_CURRENT_BINARY_DIR}/changelog.new changelog)
    objdigest_write_if_changed(${CMAKE_CURRENT_BINARY_DIR}/changelog "${changelog}")
    list(APPEND gzipped changelog)
    # lintian takes two entries of one day for an entry whose date was not renewed;
    # CHANGELOG.md dates releases by the day, and SOURCE_DATE_EPOCH comes from the
    # commit, not from this changelog. The tag that lintian gives every static PIE is
    # overridden in the static build alone: in a build against the shared runtimes the
    # override would be unused.
    set(overrides "")
    if(OBJDIGEST_STATIC)
      file(READ packaging/debian/lintian-overrides overrides)
    endif()
    if(OBJDIGEST_DEBIAN_CHANGELOG_SAME_DAY)
      string(APPEND overrides
             "# The two newest releases in CHANGELOG.md are of one day, and so are their\n"
             "# entries in the changelog made from it.\n"
             "objdigest: latest-changelog-entry-without-new-date [usr/share/doc/objdigest/changelog.gz:1]\n")
    endif()
    objdigest_write_if_changed(${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides "${overrides}")
    # A static program carries the C and C++ runtimes: the package names their source
    # packages (Built-Using) and their licences (copyright).
    set(OBJDIGEST_BUILT_USING "")
    set(OBJDIGEST_COPYRIGHT_RUNTIMES "")
    if(OBJDIGEST_STATIC)
      set(sources "")
      foreach(library libc.a libstdc++.a libgcc.a libgcc_eh.a)
        objdigest_compiler_library_package(package ${library})
        if(package STREQUAL "")
          message(FATAL_ERROR "No Debian package holds the ${library} that the program "
                              "links statically, for the package's Built-Using field")
        endif()
        execute_process(COMMAND dpkg-query -W "-f=\${source:Package} (= \${source:Version})"
                        ${package} OUTPUT_VARIABLE source)
        list(APPEND sources "${source}")
      endforeach()
      list(REMOVE_DUPLICATES sources)
      list(SORT sources)
      list(JOIN sources ", " OBJDIGEST_BUILT_USING)
      objdigest_dep5_text(OBJDIGEST_GCC_EXCEPTION ${OBJDIGEST_GCC_EXCEPTION_FILE})
      configure_file(packaging/debian/copyright-runtimes.in copyright-runtimes @ONLY)
      file(READ ${CMAKE_CURRENT_BINARY_DIR}/copyright-runtimes OBJDIGEST_COPYRIGHT_RUNTIMES)
    endif()
    configure_file(packaging/debian/copyright.in copyright @ONLY)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT objdigest_debian EXCLUDE_FROM_ALL
            PERMISSIONS ${OBJDIGEST_FILE_MODE})
    if(NOT overrides STREQUAL "")
      install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lintian-overrides
              DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME objdigest
              COMPONENT objdigest_debian EXCLUDE_FROM_ALL PERMISSIONS ${OBJDIGEST_FILE_MODE})
    endif()
  endif()
  set(inputs "")
  set(outputs "")
  set(commands "")
  foreach(file IN LISTS gzipped)
    list(APPEND inputs ${CMAKE_CURRENT_BINARY_DIR}/${file})
    list(APPEND outputs ${CMAKE_CURRENT_BINARY_DIR}/${file}.gz)
    list(APPEND commands COMMAND sh -c "\"$@\" < ${file} > ${file}.gz" sh ${OBJDIGEST_GZIP})
  endforeach()
  add_custom_command(
    OUTPUT ${outputs}
    ${commands}
    DEPENDS ${inputs}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    VERBATIM)
  add_custom_target(objdigest_documents ALL DEPENDS ${outputs})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/objdigest.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT objdigest PERMISSIONS ${OBJDIGEST_FILE_MODE})
endif()

if(MINGW)
  # ld and strip write SOURCE_DATE_EPOCH as the PE timestamp when it is in their
  # environment, and the time of the build otherwise.
  set_property(TARGET objdigest PROPERTY RULE_LAUNCH_LINK
               "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${OBJDIGEST_SOURCE_DATE_EPOCH}")
endif()

if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_PACKAGE_NAME objdigest)
  set(CPACK_PACKAGE_VERSION ${OBJDIGEST_FULL_VERSION})
  set(CPACK_PACKAGE_VENDOR "The objdigest authors")
  set(CPACK_PACKAGE_CONTACT "${OBJDIGEST_CONTACT}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "digest lines for instant-messaging object descriptors")
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  # cpack and what it starts (strip, dpkg-deb, zip) get SOURCE_DATE_EPOCH in their
  # environment, and the packages are finished by the scripts below.
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackEnvironment.cmake)
  set(CPACK_OBJDIGEST_SOURCE_DATE_EPOCH ${OBJDIGEST_SOURCE_DATE_EPOCH})
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CPackStagedModes.cmake)
  if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(OBJDIGEST_ZIP_NAME objdigest-${OBJDIGEST_FULL_VERSION}-win64)
    else()
      set(OBJDIGEST_ZIP_NAME objdigest-${OBJDIGEST_FULL_VERSION}-win32)
    endif()
    set(CPACK_PACKAGE_FILE_NAME ${OBJDIGEST_ZIP_NAME})
    set(CPACK_GENERATOR ZIP)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    # CPack's zip holds its members in directory order and local times: the zip is
    # made again from the same files with Info-ZIP's zip.
    find_program(CPACK_OBJDIGEST_ZIP zip REQUIRED NO_CACHE)
    set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/ReproducibleZip.cmake)
  else()
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # The extended description; CPack puts the summary before it.
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "objdigest writes the two digest values of an object descriptor to a result
file: the base64 SHA-1 digest of the data file that the descriptor describes,
and the checksum over the descriptor's other fields. It is meant for the
programs that build such descriptors: it prints nothing, reads no settings,
and reports its outcome in its exit status.")
    # The program's package and the library's, of every component but the documents
    # that the Debian files replace (the licence is in the copyright file).
    include(${CMAKE_CURRENT_LIST_DIR}/LibraryPackages.cmake)
    # CPack has no field for Built-Using: dpkg-deb adds it to the package it made.
    set(CPACK_OBJDIGEST_BUILT_USING "${OBJDIGEST_BUILT_USING}")
    set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/DebianPackageFields.cmake)
  endif()
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()
