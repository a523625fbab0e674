# SPDX-License-Identifier: MIT
# Run by cpack after it made the Debian packages (CPACK_POST_BUILD_SCRIPTS): adds the
# fields for which CPack has no variable (the program's Built-Using, the library's
# Multi-Arch), takes out the postinst and postrm that CPack writes to call ldconfig
# (the library's trigger does that: LibraryPackages.cmake), and builds each package
# again with dpkg-deb, owned by root, its members sorted and their times at most
# SOURCE_DATE_EPOCH.

# objdigest_add_field(CONTROL NAME VALUE): the field NAME before Description.
function(objdigest_add_field control name value)
  if(${control} MATCHES "\n${name}:")
    message(FATAL_ERROR "${deb} has a ${name} field already")
  endif()
  string(REPLACE "\nDescription:" "\n${name}: ${value}\nDescription:" text "${${control}}")
  if(NOT text MATCHES "\n${name}:")
    message(FATAL_ERROR "${deb}'s control file has no Description field to put ${name} before")
  endif()
  set(${control} "${text}" PARENT_SCOPE)
endfunction()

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
  file(READ "${root}/DEBIAN/control" control)
  if(NOT control MATCHES "(^|\n)Package: ([^\n]+)\n")
    message(FATAL_ERROR "${deb}'s control file has no Package field")
  endif()
  set(package ${CMAKE_MATCH_2})
  set(changed_control "${control}")
  if(package STREQUAL "objdigest" AND NOT CPACK_OBJDIGEST_BUILT_USING STREQUAL "")
    objdigest_add_field(changed_control Built-Using "${CPACK_OBJDIGEST_BUILT_USING}")
  endif()
  if(package IN_LIST CPACK_OBJDIGEST_MULTI_ARCH_SAME)
    objdigest_add_field(changed_control Multi-Arch same)
  endif()
  if(NOT changed_control STREQUAL control)
    file(WRITE "${root}/DEBIAN/control" "${changed_control}")
    file(CHMOD "${root}/DEBIAN/control" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  # CPack's scripts hold nothing but the ldconfig call: anything else is kept, and
  # stops the build, since a package of objdigest's has no other maintainer script.
  foreach(script postinst postrm)
    set(path "${root}/DEBIAN/${script}")
    if(EXISTS "${path}")
      file(READ "${path}" text)
      if(NOT text MATCHES "^#!/bin/sh\n\nset -e\n\nif \\[ \"\\$1\" = \"(configure|remove)\" \\]; then\n\tldconfig\nfi\n$")
        message(FATAL_ERROR "${deb} has a ${script} that is not CPack's ldconfig call:\n${text}")
      endif()
      file(REMOVE "${path}")
    endif()
  endforeach()
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip -z9 --build "${root}" "${deb}"
                  OUTPUT_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not build ${deb} again")
  endif()
  file(REMOVE_RECURSE "${root}")
endforeach()
