# SPDX-License-Identifier: MIT
# Run by cpack after it made the zip (CPACK_POST_BUILD_SCRIPTS). CPack's zip lists
# its members in the order of the directory and stores local times, so the zip is
# made again from the files that cpack staged: the members sorted by name, each
# with its staged mode (which the install rules give), SOURCE_DATE_EPOCH as its time
# (in UTC), and no owner or extra times (zip -X).
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  set(staging "${CPACK_TEMPORARY_DIRECTORY}")
  file(GLOB_RECURSE members RELATIVE "${staging}" LIST_DIRECTORIES false "${staging}/*")
  list(SORT members)
  if(members STREQUAL "")
    message(FATAL_ERROR "cpack staged nothing for ${zip} in ${staging}")
  endif()
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" ${members}
                  WORKING_DIRECTORY "${staging}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "touch could not give the zip's members their time")
  endif()
  file(REMOVE "${zip}")
  # zip takes options from the environment variables ZIPOPT and ZIP too.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=ZIPOPT --unset=ZIP TZ=UTC0
                          ${CPACK_OBJDIGEST_ZIP} -X -D -9 -q "${zip}" ${members}
                  WORKING_DIRECTORY "${staging}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "zip could not make ${zip}")
  endif()
endforeach()
