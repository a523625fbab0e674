include(GNUInstallDirs)
if(WIN32)
  # The zip's layout: the program and its documents side by side.
  install(TARGETS objdigest RUNTIME DESTINATION .)
  install(FILES packaging/windows/README.txt LICENSE CHANGELOG.md DESTINATION .)
else()
  install(TARGETS objdigest RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The manual page and the Debian changelog, gzipped without names or times in the
  # header (gzip -9n), so that every build gives the same bytes.
  find_program(OBJDIGEST_GZIP gzip REQUIRED)
  configure_file(man/objdigest.1.in objdigest.1 @ONLY)
  include(cmake/DebianDate.cmake)
  configure_file(packaging/debian/changelog.in changelog @ONLY)
  add_custom_command(
    OUTPUT objdigest.1.gz changelog.gz
    COMMAND sh -c "${OBJDIGEST_GZIP} -9n -c objdigest.1 > objdigest.1.gz"
    COMMAND sh -c "${OBJDIGEST_GZIP} -9n -c changelog > changelog.gz"
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/objdigest.1 ${CMAKE_CURRENT_BINARY_DIR}/changelog
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    VERBATIM)
  add_custom_target(objdigest_documents ALL
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/objdigest.1.gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/objdigest.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME objdigest)
endif()

if(PROJECT_IS_TOP_LEVEL)
  set(CPACK_PACKAGE_NAME objdigest)
  set(CPACK_PACKAGE_VENDOR "The objdigest authors")
  set(CPACK_PACKAGE_CONTACT "objdigest maintainers <objdigest@example.org>")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "digest lines for instant-messaging object descriptors")
  set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
  if(WIN32)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      set(OBJDIGEST_ZIP_NAME objdigest-${PROJECT_VERSION}-win64)
    else()
      set(OBJDIGEST_ZIP_NAME objdigest-${PROJECT_VERSION}-win32)
    endif()
    set(CPACK_PACKAGE_FILE_NAME ${OBJDIGEST_ZIP_NAME})
    set(CPACK_GENERATOR ZIP)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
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
  endif()
  set(CPACK_STRIP_FILES ON)
  include(CPack)
endif()
