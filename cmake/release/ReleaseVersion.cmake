# SPDX-License-Identifier: MIT
# The name of a build's version, OBJDIGEST_FULL_VERSION, so that only a release's own
# commit calls itself that release. Git tags do not travel with every clone; the
# records in releases/ do: releases/X.Y.Z.txt names the commit of release X.Y.Z (and
# the sums of its artifacts). In objdigest's own git work tree:
#  - a commit that a record names is that release;
#  - else, where a record of the version, project(VERSION) in CMakeLists.txt, names
#    another commit R, the build is past that release: X.Y.Z+gitN.gHASH7, N being
#    `git rev-list --count --first-parent R..HEAD` and HASH7 the commit's short hash,
#    which dpkg sorts after X.Y.Z and before the next release;
#  - else the commit that set the version, on the first-parent line, is the release:
#    HEAD itself is X.Y.Z (its record follows in the next commit), and a later commit
#    is X.Y.Z+gitN.gHASH7 counted from it, though its record is missing ("unrecorded");
#  - where the history is too short to tell (a shallow clone), X.Y.Z+git.gHASH7.
# Without that history:
#  - the source archive of `cmake --workflow --preset dist` has the name in version.txt;
#  - an archive that `git archive` made otherwise has the commit in
#    cmake/release/source-commit (export-subst, .gitattributes) and is X.Y.Z+git.gHASH7, never a release;
#  - any other copy is X.Y.Z+unknown.
#
# objdigest_version(SOURCE-DIR VERSION) sets, in the caller's scope:
#   OBJDIGEST_FULL_VERSION    the name
#   OBJDIGEST_VERSION_KIND    release, past, unrecorded, unplaced, archive, archive-commit
#                             or copy
#   OBJDIGEST_VERSION_COMMIT  the commit's full hash, "" where it is not known
#   OBJDIGEST_VERSION_ORIGIN  how the name was found, for messages
#   OBJDIGEST_VERSION_INPUTS  the files whose change can change the name
# objdigest_release_refusal(OUT SOURCE-DIR) sets OUT to why `dist` must not build the
# state that objdigest_version() found, or to "".
# objdigest_file_version(NUMBERS FLAGS NAME) sets NUMBERS to the four numbers of the
# Windows version resources (FILEVERSION, PRODUCTVERSION) for the version named NAME,
# and FLAGS to their FILEFLAGS. Installers compare the numbers, so a build past a
# release sorts after it: release X.Y.Z is X,Y,Z,0 with the flags 0; X.Y.Z+gitN.gHASH7
# is X,Y,Z,N (N at most 65535, the field's limit) and any other name past X.Y.Z, whose
# distance is not known, X,Y,Z,1, both with VS_FF_PRERELEASE.
#
# As a script it prints the name and kind of SOURCE_DIR's version and its resource
# numbers and flags, and with -DDIST_CHECK=ON what dist would say:
#   cmake -DSOURCE_DIR=... [-DDIST_CHECK=ON] -P cmake/release/ReleaseVersion.cmake
# or, with -DFILE_VERSION_OF=NAME, the resource numbers and flags of that name.

cmake_policy(VERSION 3.25)

# The project() line and the version in it, as CMakeLists.txt writes them.
set(OBJDIGEST_PROJECT_VERSION_REGEX "project\\(objdigest VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)[ )]")

# objdigest_read_records(SOURCE-DIR): OBJDIGEST_RECORDED_VERSIONS, and for each version V
# OBJDIGEST_RECORD_<V> (its commit) and OBJDIGEST_RECORD_FILE_<V>, from releases/*.txt.
macro(objdigest_read_records source_dir)
  file(GLOB _objdigest_records LIST_DIRECTORIES false "${source_dir}/releases/*.txt")
  set(OBJDIGEST_RECORDED_VERSIONS "")
  foreach(_objdigest_record IN LISTS _objdigest_records)
    get_filename_component(_objdigest_name "${_objdigest_record}" NAME_WLE)
    file(STRINGS "${_objdigest_record}" _objdigest_commit REGEX "^commit ")
    file(STRINGS "${_objdigest_record}" _objdigest_named REGEX "^version ")
    if(NOT _objdigest_name MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$"
       OR NOT _objdigest_named STREQUAL "version ${_objdigest_name}"
       OR NOT _objdigest_commit MATCHES "^commit [0-9a-f]+$")
      message(FATAL_ERROR "${_objdigest_record} is not a release record: its name is "
                          "X.Y.Z.txt, and it has one line 'version X.Y.Z' and one line "
                          "'commit' with the commit's full hash")
    endif()
    string(LENGTH "${_objdigest_commit}" _objdigest_length)
    if(NOT _objdigest_length EQUAL 47)
      message(FATAL_ERROR "${_objdigest_record}: '${_objdigest_commit}' is not a full hash")
    endif()
    string(SUBSTRING "${_objdigest_commit}" 7 -1 OBJDIGEST_RECORD_${_objdigest_name})
    set(OBJDIGEST_RECORD_FILE_${_objdigest_name} "${_objdigest_record}")
    list(APPEND OBJDIGEST_RECORDED_VERSIONS ${_objdigest_name})
  endforeach()
endmacro()

# objdigest_git(OUT ARG...): the output of `git ARG...` in the source directory, or ""
# when git fails.
function(objdigest_git out)
  execute_process(COMMAND "${_objdigest_git}" -C "${_objdigest_source}" ${ARGN}
                  OUTPUT_VARIABLE output OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(output "")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

function(objdigest_version source_dir version)
  file(REAL_PATH "${source_dir}" _objdigest_source)
  set(inputs "${_objdigest_source}/releases")
  objdigest_read_records("${_objdigest_source}")
  list(APPEND inputs ${_objdigest_records})
  set(commit "")

  # Only objdigest's own work tree: a copy inside another project's work tree would
  # take that project's history.
  set(own FALSE)
  find_program(_objdigest_git git NO_CACHE)
  if(_objdigest_git)
    objdigest_git(top rev-parse --show-toplevel)
    if(NOT top STREQUAL "")
      file(REAL_PATH "${top}" top)
    endif()
    if(top STREQUAL _objdigest_source)
      objdigest_git(commit rev-parse --verify HEAD^{commit})
      if(commit MATCHES "^[0-9a-f]+$")
        set(own TRUE)
      endif()
    endif()
  endif()

  if(own)
    string(SUBSTRING "${commit}" 0 7 short)
    # A new commit or checkout moves HEAD or the branch it names.
    foreach(ref HEAD packed-refs)
      objdigest_git(path rev-parse --path-format=absolute --git-path ${ref})
      list(APPEND inputs "${path}")
    endforeach()
    objdigest_git(branch symbolic-ref -q HEAD)
    if(NOT branch STREQUAL "")
      objdigest_git(path rev-parse --path-format=absolute --git-path ${branch})
      list(APPEND inputs "${path}")
    endif()
    # The commits where a shallow clone's history stops.
    objdigest_git(path rev-parse --path-format=absolute --git-path shallow)
    set(boundary "")
    if(EXISTS "${path}")
      file(STRINGS "${path}" boundary)
    endif()

    set(named "")
    foreach(recorded IN LISTS OBJDIGEST_RECORDED_VERSIONS)
      if(OBJDIGEST_RECORD_${recorded} STREQUAL commit)
        set(named ${recorded})
      endif()
    endforeach()
    if(NOT named STREQUAL "")
      if(NOT named STREQUAL version)
        message(FATAL_ERROR "${OBJDIGEST_RECORD_FILE_${named}} names this commit, "
                            "${commit}, as release ${named}, but CMakeLists.txt says ${version}")
      endif()
      set(kind release)
      set(name ${version})
      set(origin "the commit that releases/${version}.txt names")
    else()
      # The commit of the release that this one follows: the record's, or the one that
      # set the version.
      set(release "")
      if(DEFINED OBJDIGEST_RECORD_${version})
        set(release ${OBJDIGEST_RECORD_${version}})
        set(origin "past release ${version}, which releases/${version}.txt names")
        execute_process(COMMAND "${_objdigest_git}" -C "${_objdigest_source}"
                        merge-base --is-ancestor ${release} ${commit}
                        RESULT_VARIABLE _objdigest_status OUTPUT_QUIET ERROR_QUIET)
        if(NOT _objdigest_status EQUAL 0)
          set(release "")
          set(unplaced "release ${version}'s commit, ${OBJDIGEST_RECORD_${version}}, is not in this commit's history")
        endif()
      else()
        string(REPLACE "." "\\." pattern "${version}")
        string(REPLACE "([0-9]+\\.[0-9]+\\.[0-9]+)" "${pattern}" pattern
               "${OBJDIGEST_PROJECT_VERSION_REGEX}")
        objdigest_git(release log --first-parent -n1 --format=%H --pickaxe-regex
                      "-S${pattern}" HEAD -- CMakeLists.txt)
        set(origin "the commit ${release} set version ${version}, and no record names it")
        if(release STREQUAL "")
          set(unplaced "no commit in this history sets version ${version}")
        elseif(release IN_LIST boundary)
          set(unplaced "the history stops at ${release} (a shallow clone)")
          set(release "")
        endif()
      endif()
      if(release STREQUAL commit)
        set(kind release)
        set(name ${version})
        set(origin "the commit that set version ${version}")
      elseif(NOT release STREQUAL "")
        objdigest_git(distance rev-list --count --first-parent ${release}..${commit})
        set(name "${version}+git${distance}.g${short}")
        if(DEFINED OBJDIGEST_RECORD_${version})
          set(kind past)
        else()
          set(kind unrecorded)
        endif()
      else()
        set(kind unplaced)
        set(name "${version}+git.g${short}")
        set(origin "not placed in the history: ${unplaced}")
      endif()
    endif()
  elseif(EXISTS "${_objdigest_source}/version.txt")
    file(STRINGS "${_objdigest_source}/version.txt" name LIMIT_COUNT 1)
    string(REPLACE "." "\\." pattern "${version}")
    if(NOT name MATCHES "^${pattern}(\\+git[0-9]+\\.g[0-9a-f]+)?$")
      message(FATAL_ERROR "${_objdigest_source}/version.txt names '${name}', which is "
                          "not version ${version} of CMakeLists.txt nor a build past it")
    endif()
    set(kind archive)
    set(origin "the source archive's version.txt")
    list(APPEND inputs "${_objdigest_source}/version.txt")
  else()
    file(READ "${_objdigest_source}/cmake/release/source-commit" commit)
    string(STRIP "${commit}" commit)
    list(APPEND inputs "${_objdigest_source}/cmake/release/source-commit")
    if(commit MATCHES "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]+$")
      string(SUBSTRING "${commit}" 0 7 short)
      set(name "${version}+git.g${short}")
      set(kind archive-commit)
      set(origin "the commit that `git archive` wrote into cmake/release/source-commit")
    else()
      set(commit "")
      set(name "${version}+unknown")
      set(kind copy)
      set(origin "a copy of the sources without their commit")
    endif()
  endif()

  set(OBJDIGEST_FULL_VERSION "${name}" PARENT_SCOPE)
  set(OBJDIGEST_VERSION_KIND "${kind}" PARENT_SCOPE)
  set(OBJDIGEST_VERSION_COMMIT "${commit}" PARENT_SCOPE)
  set(OBJDIGEST_VERSION_ORIGIN "${origin}" PARENT_SCOPE)
  list(FILTER inputs EXCLUDE REGEX "^$")
  set(existing "")
  foreach(input IN LISTS inputs)
    if(EXISTS "${input}")
      list(APPEND existing "${input}")
    endif()
  endforeach()
  set(OBJDIGEST_VERSION_INPUTS "${existing}" PARENT_SCOPE)
endfunction()

function(objdigest_release_refusal out source_dir)
  set(${out} "" PARENT_SCOPE)
  set(version "${OBJDIGEST_FULL_VERSION}")
  string(REGEX REPLACE "\\+.*" "" version "${version}")
  if(OBJDIGEST_VERSION_KIND STREQUAL "unrecorded")
    set(${out} "version ${version} was released at the commit that set it (${OBJDIGEST_VERSION_ORIGIN}); commit releases/${version}.txt, its record, before anything else (doc/releasing.md)" PARENT_SCOPE)
  elseif(OBJDIGEST_VERSION_KIND STREQUAL "unplaced")
    set(${out} "this commit cannot be placed after a release (${OBJDIGEST_VERSION_ORIGIN}); dist builds from a history that holds the release (in a shallow clone: git fetch --unshallow)" PARENT_SCOPE)
  elseif(NOT OBJDIGEST_VERSION_KIND MATCHES "^(release|past)$")
    set(${out} "the artifacts are built from objdigest's own git work tree, not from ${OBJDIGEST_VERSION_ORIGIN}" PARENT_SCOPE)
  elseif(OBJDIGEST_VERSION_KIND STREQUAL "release")
    # A release holds what its changelog section says and nothing more: an empty
    # [Unreleased] section right above the section of the version.
    file(READ "${source_dir}/CHANGELOG.md" changelog)
    string(FIND "${changelog}" "\n## [Unreleased]\n" at)
    if(at EQUAL -1)
      set(${out} "CHANGELOG.md has no line '## [Unreleased]' above the section of ${version}" PARENT_SCOPE)
      return()
    endif()
    math(EXPR at "${at} + 16")
    string(SUBSTRING "${changelog}" ${at} -1 rest)
    string(FIND "${rest}" "\n## " next)
    set(unreleased "${rest}")
    set(following "")
    if(NOT next EQUAL -1)
      string(SUBSTRING "${rest}" 0 ${next} unreleased)
      math(EXPR next "${next} + 1")
      string(SUBSTRING "${rest}" ${next} -1 following)
    endif()
    string(STRIP "${unreleased}" unreleased)
    if(NOT unreleased STREQUAL "")
      set(${out} "at release ${version}, CHANGELOG.md's [Unreleased] section is not empty: what it holds belongs in the section of ${version}" PARENT_SCOPE)
      return()
    endif()
    string(REPLACE "." "\\." pattern "${version}")
    if(NOT following MATCHES "^## \\[${pattern}\\] - [0-9]+-[0-9]+-[0-9]+\n")
      set(${out} "at release ${version}, the section right below CHANGELOG.md's [Unreleased] is not the dated section of ${version}" PARENT_SCOPE)
      return()
    endif()
    objdigest_read_records("${source_dir}")
    foreach(recorded IN LISTS OBJDIGEST_RECORDED_VERSIONS)
      if(recorded VERSION_GREATER version)
        set(${out} "release ${version} would come after release ${recorded}, which releases/${recorded}.txt records" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endif()
endfunction()

function(objdigest_file_version numbers flags name)
  if(NOT name MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)(\\+.+)?$")
    message(FATAL_ERROR "'${name}' is not the name of a version, X.Y.Z or X.Y.Z+...")
  endif()
  set(release "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3}")
  set(past "${CMAKE_MATCH_4}")
  if(past STREQUAL "")
    set(${numbers} "${release},0" PARENT_SCOPE)
    set(${flags} 0 PARENT_SCOPE)
    return()
  endif()
  set(distance 1)
  if(past MATCHES "^\\+git([0-9]+)\\.")
    set(distance ${CMAKE_MATCH_1})
    if(distance GREATER 65535)
      set(distance 65535)
    endif()
  endif()
  set(${numbers} "${release},${distance}" PARENT_SCOPE)
  set(${flags} VS_FF_PRERELEASE PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE AND DEFINED FILE_VERSION_OF)
  objdigest_file_version(numbers flags "${FILE_VERSION_OF}")
  message("file version ${numbers} ${flags}")
elseif(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  file(READ "${SOURCE_DIR}/CMakeLists.txt" _objdigest_lists)
  if(NOT _objdigest_lists MATCHES "${OBJDIGEST_PROJECT_VERSION_REGEX}")
    message(FATAL_ERROR "${SOURCE_DIR}/CMakeLists.txt has no line project(objdigest VERSION X.Y.Z ...)")
  endif()
  objdigest_version("${SOURCE_DIR}" ${CMAKE_MATCH_1})
  message("version ${OBJDIGEST_FULL_VERSION} ${OBJDIGEST_VERSION_KIND}")
  objdigest_file_version(numbers flags "${OBJDIGEST_FULL_VERSION}")
  message("file version ${numbers} ${flags}")
  if(DIST_CHECK)
    objdigest_release_refusal(refusal "${SOURCE_DIR}")
    if(refusal STREQUAL "")
      message("dist builds it")
    else()
      message("dist refuses: ${refusal}")
    endif()
  endif()
endif()
