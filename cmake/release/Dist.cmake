# SPDX-License-Identifier: MIT
# Every release artifact, built into build/dist/ from the commit that is checked out:
# the Debian packages of the program, the library and the Python module (preset release), the 64- and 32-bit Windows zips (presets
# windows and windows-i686, without their tests: the zips are the same either way),
# the source archive from `git archive` with the version's name in version.txt, and
# SHA256SUMS over them in the form that `sha256sum -c` reads. A work tree with
# uncommitted changes or untracked files is refused, so that the artifacts are those
# of the commit, and so is a commit that breaks the release rule of
# ReleaseVersion.cmake (doc/releasing.md).
#
# Included by CMakeLists.txt for the preset dist, it makes the target that runs
# itself as a script:
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DVERSION=... -P cmake/release/Dist.cmake

if(NOT CMAKE_SCRIPT_MODE_FILE)
  add_custom_target(dist ALL
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DWORK_DIR=${CMAKE_BINARY_DIR}
            -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_LIST_FILE}
    USES_TERMINAL VERBATIM)
  return()
endif()

# objdigest_run(COMMAND...): runs the command in SOURCE_DIR, and stops on a failure.
function(objdigest_run)
  list(JOIN ARGV " " text)
  message(STATUS "dist: ${text}")
  execute_process(COMMAND ${ARGV} WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: '${text}' failed (${status})")
  endif()
endfunction()

# objdigest_require_clean(WHEN): stops unless the work tree is exactly its commit.
function(objdigest_require_clean when)
  execute_process(COMMAND ${git} status --porcelain --untracked-files=all
                  WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE changes
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dist: git cannot read the state of ${SOURCE_DIR}")
  endif()
  if(NOT changes STREQUAL "")
    message(FATAL_ERROR "dist: the work tree ${when} has uncommitted changes or untracked "
                        "files; the release artifacts are built from a commit alone:\n${changes}")
  endif()
endfunction()

find_program(git git)
if(NOT git OR NOT EXISTS "${SOURCE_DIR}/.git")
  message(FATAL_ERROR "dist: the release artifacts are built from a git work tree")
endif()
objdigest_require_clean("")

# The version's name, and whether this commit may be built at all.
include(${CMAKE_CURRENT_LIST_DIR}/ReleaseVersion.cmake)
objdigest_version("${SOURCE_DIR}" ${VERSION})
objdigest_release_refusal(refusal "${SOURCE_DIR}")
if(NOT refusal STREQUAL "")
  message(FATAL_ERROR "dist: ${refusal}")
endif()
set(VERSION ${OBJDIGEST_FULL_VERSION})
if(EXISTS "${SOURCE_DIR}/version.txt")
  message(FATAL_ERROR "dist: version.txt is the source archive's own; the commit must not hold one")
endif()

# The same time for every artifact: the last commit's, unless SOURCE_DATE_EPOCH says.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  execute_process(COMMAND ${git} log -1 --format=%ct WORKING_DIRECTORY "${SOURCE_DIR}"
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
execute_process(COMMAND ${git} rev-parse HEAD WORKING_DIRECTORY "${SOURCE_DIR}"
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE)
message(STATUS "dist: objdigest ${VERSION} (${OBJDIGEST_VERSION_ORIGIN}), commit ${commit}, "
               "SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH}")
# What the caller's environment would add to the builds: compilers, flags, toolchain.
foreach(name CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS RCFLAGS CMAKE_TOOLCHAIN_FILE
             CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER)
  unset(ENV{${name}})
endforeach()

set(dist "${SOURCE_DIR}/build/dist")
file(REMOVE_RECURSE "${dist}")
file(MAKE_DIRECTORY "${dist}")

set(artifacts "")
foreach(build "release;objdigest_${VERSION}_*.deb;libobjdigest1_${VERSION}_*.deb;libobjdigest-dev_${VERSION}_*.deb;python3-objdigest_${VERSION}_all.deb"
              "windows;objdigest-${VERSION}-win64.zip"
              "windows-i686;objdigest-${VERSION}-win32.zip")
  list(GET build 0 preset)
  list(SUBLIST build 1 -1 patterns)
  # A build directory of its own, configured afresh: nothing of a developer's build
  # of the same preset reaches the artifact.
  set(binary "${WORK_DIR}/${preset}")
  file(REMOVE_RECURSE "${binary}")
  objdigest_run(${CMAKE_COMMAND} --preset ${preset} --fresh -S "${SOURCE_DIR}" -B "${binary}"
                -DOBJDIGEST_TESTS=OFF)
  objdigest_run(${CMAKE_COMMAND} --build "${binary}")
  objdigest_run(${CMAKE_CPACK_COMMAND} --config "${binary}/CPackConfig.cmake" -B "${binary}/packages")
  foreach(pattern IN LISTS patterns)
    file(GLOB made LIST_DIRECTORIES false "${binary}/packages/${pattern}")
    list(LENGTH made count)
    if(NOT count EQUAL 1)
      message(FATAL_ERROR "dist: the ${preset} build made '${made}', not one ${pattern}")
    endif()
    file(COPY ${made} DESTINATION "${dist}")
    get_filename_component(name "${made}" NAME)
    list(APPEND artifacts "${name}")
  endforeach()
endforeach()

# The source archive: the files of the commit, whatever the caller's git settings
# (tar.umask, line-end conversion), and version.txt, the version's name, which a
# build without git history reads; gzipped without a name or time. git adds the file
# after the commit's own, and its name sorts after theirs, so that the archive lists
# its members sorted.
set(archive objdigest-${VERSION}.tar.gz)
file(REMOVE_RECURSE "${WORK_DIR}/archive")
file(WRITE "${WORK_DIR}/archive/version.txt" "${VERSION}\n")
execute_process(
  COMMAND ${git} -c tar.umask=0022 -c core.autocrlf=false -c core.eol=lf
          archive --format=tar --prefix=objdigest-${VERSION}/
          --add-file=${WORK_DIR}/archive/version.txt HEAD
  COMMAND gzip -9n
  WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_FILE "${dist}/${archive}"
  RESULTS_VARIABLE statuses)
if(NOT statuses STREQUAL "0;0")
  message(FATAL_ERROR "dist: git archive | gzip failed (${statuses})")
endif()
list(APPEND artifacts ${archive})

list(SORT artifacts)
set(sums "")
foreach(name IN LISTS artifacts)
  file(SHA256 "${dist}/${name}" sum)
  string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE "${dist}/SHA256SUMS" "${sums}")

objdigest_require_clean("after the builds")
list(JOIN artifacts "\n  " listed)
message(STATUS "dist: in ${dist}:\n  ${listed}\n  SHA256SUMS")
