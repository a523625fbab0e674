# SPDX-License-Identifier: MIT
# Run by cpack on the files it staged, before it packs them (CPACK_PRE_BUILD_SCRIPTS).
# CMake 3.25 creates the directories that installing needs through the umask,
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS notwithstanding, so that under umask 077
# they would be 0700 in the package. Each staged directory gets 0755; the files keep
# the modes that the install rules give them.
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
