# SPDX-License-Identifier: MIT
# OBJDIGEST_SOURCE_DATE_EPOCH: the time, in seconds since 1970 UTC, that the release
# artifacts carry, so that one commit always gives the same bytes. It is
#  - SOURCE_DATE_EPOCH from the environment, when that is set;
#  - else the last commit's time: in a source archive from
#    cmake/release/source-date-epoch, which `git archive` fills in (export-subst,
#    .gitattributes), and in objdigest's own git work tree from `git log`;
#  - else 00:00 UTC of the release date in CHANGELOG.md (a copy of the sources
#    without either).
# OBJDIGEST_SOURCE_DATE_EPOCH_ORIGIN says which.
include(${PROJECT_SOURCE_DIR}/cmake/packaging/DebianChangelog.cmake)

set(OBJDIGEST_SOURCE_DATE_EPOCH "")
if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(OBJDIGEST_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
  set(OBJDIGEST_SOURCE_DATE_EPOCH_ORIGIN "SOURCE_DATE_EPOCH in the environment")
endif()
if(OBJDIGEST_SOURCE_DATE_EPOCH STREQUAL "")
  file(READ ${PROJECT_SOURCE_DIR}/cmake/release/source-date-epoch _objdigest_archived)
  string(STRIP "${_objdigest_archived}" _objdigest_archived)
  if(_objdigest_archived MATCHES "^[0-9]+$")
    set(OBJDIGEST_SOURCE_DATE_EPOCH ${_objdigest_archived})
    set(OBJDIGEST_SOURCE_DATE_EPOCH_ORIGIN "the commit of the source archive")
  endif()
endif()
if(OBJDIGEST_SOURCE_DATE_EPOCH STREQUAL "" AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  find_program(_objdigest_git git NO_CACHE)
  if(_objdigest_git)
    # Only a work tree of objdigest's own: a copy inside another project's work tree
    # would take that project's last commit.
    execute_process(COMMAND ${_objdigest_git} -C ${PROJECT_SOURCE_DIR} rev-parse --show-toplevel
                    OUTPUT_VARIABLE _objdigest_top OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE _objdigest_status ERROR_VARIABLE _objdigest_error)
    if(_objdigest_status EQUAL 0)
      file(REAL_PATH "${_objdigest_top}" _objdigest_top)
      file(REAL_PATH "${PROJECT_SOURCE_DIR}" _objdigest_source)
    endif()
    if(_objdigest_status EQUAL 0 AND _objdigest_top STREQUAL _objdigest_source)
      execute_process(COMMAND ${_objdigest_git} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                      OUTPUT_VARIABLE _objdigest_time OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE _objdigest_status ERROR_VARIABLE _objdigest_error)
      if(_objdigest_status EQUAL 0 AND _objdigest_time MATCHES "^[0-9]+$")
        set(OBJDIGEST_SOURCE_DATE_EPOCH ${_objdigest_time})
        set(OBJDIGEST_SOURCE_DATE_EPOCH_ORIGIN "the last commit's time")
      endif()
    endif()
    if(OBJDIGEST_SOURCE_DATE_EPOCH STREQUAL "" AND NOT _objdigest_status EQUAL 0)
      message(WARNING "git cannot read the last commit's time: ${_objdigest_error}")
    endif()
  endif()
endif()
if(OBJDIGEST_SOURCE_DATE_EPOCH STREQUAL "")
  objdigest_release_epoch(OBJDIGEST_SOURCE_DATE_EPOCH "${OBJDIGEST_RELEASE_DATE}")
  set(OBJDIGEST_SOURCE_DATE_EPOCH_ORIGIN "00:00 UTC of the release date")
endif()
if(NOT OBJDIGEST_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH '${OBJDIGEST_SOURCE_DATE_EPOCH}' is not a number of seconds")
endif()
if(PROJECT_IS_TOP_LEVEL)
  message(STATUS "SOURCE_DATE_EPOCH: ${OBJDIGEST_SOURCE_DATE_EPOCH} (${OBJDIGEST_SOURCE_DATE_EPOCH_ORIGIN})")
endif()
