# SPDX-License-Identifier: MIT
# Run by cpack after it made the Debian package (CPACK_POST_BUILD_SCRIPTS): adds the
# Built-Using field, for which CPack has no variable, and builds the package again
# with dpkg-deb, owned by root, its members sorted and their times at most
# SOURCE_DATE_EPOCH.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  set(root "${deb}.contents")
  file(REMOVE_RECURSE "${root}")
  # The extracted tree keeps the package's modes whoever extracts it.
  execute_process(COMMAND sh -c "umask 022 && exec dpkg-deb --raw-extract \"$1\" \"$2\""
                          sh "${deb}" "${root}"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not take ${deb} apart")
  endif()
  if(NOT CPACK_OBJDIGEST_BUILT_USING STREQUAL "")
    file(READ "${root}/DEBIAN/control" control)
    if(control MATCHES "\nBuilt-Using:")
      message(FATAL_ERROR "${deb} has a Built-Using field already")
    endif()
    string(REPLACE "\nDescription:" "\nBuilt-Using: ${CPACK_OBJDIGEST_BUILT_USING}\nDescription:"
           control "${control}")
    if(NOT control MATCHES "\nBuilt-Using:")
      message(FATAL_ERROR "${deb}'s control file has no Description field to put Built-Using before")
    endif()
    file(WRITE "${root}/DEBIAN/control" "${control}")
    file(CHMOD "${root}/DEBIAN/control" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build "${root}" "${deb}"
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not build ${deb} again")
  endif()
  file(REMOVE_RECURSE "${root}")
endforeach()
