# SPDX-License-Identifier: MIT
# The Debian changelog, made from CHANGELOG.md: one entry for each "## [x.y.z] - YYYY-MM-DD"
# heading, newest first as there, dated 00:00 UTC that day. An entry holds its
# section's bullets under their "### " headings, each rewrapped to 78 columns; the
# [Unreleased] section and the link references are left out.
#
# objdigest_debian_changelog(INPUT OUTPUT CONTACT) writes OUTPUT and sets
# OBJDIGEST_DEBIAN_CHANGELOG_SAME_DAY in the caller to whether the two newest entries
# carry the same day. As a script:
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog "-DCONTACT=Name <address>" -P DebianChangelog.cmake

# objdigest_release_epoch(OUT DATE): the seconds from 1970-01-01 to 00:00 UTC of DATE
# (YYYY-MM-DD), in the proleptic Gregorian calendar.
function(objdigest_release_epoch out date)
  if(NOT date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "'${date}' is not a date of the form YYYY-MM-DD")
  endif()
  set(year ${CMAKE_MATCH_1})
  math(EXPR month "1${CMAKE_MATCH_2} - 100")
  math(EXPR day "1${CMAKE_MATCH_3} - 100")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR shifted "${month} + 9")
  else()
    math(EXPR shifted "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${shifted} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR seconds "(${era} * 146097 + ${day_of_era} - 719468) * 86400")
  set(${out} ${seconds} PARENT_SCOPE)
endfunction()

# objdigest_debian_date(OUT DATE): DATE (YYYY-MM-DD) as "Tue, 22 Dec 2026 00:00:00 +0000",
# computed from the date alone, so that every build of one release gives the same text.
function(objdigest_debian_date out date)
  objdigest_release_epoch(seconds "${date}")
  # string(TIMESTAMP) formats SOURCE_DATE_EPOCH when it is set.
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${seconds})
  string(TIMESTAMP text "%a, %d %b %Y 00:00:00 +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# objdigest_wrap(OUT TEXT FIRST NEXT): TEXT's words in lines of at most 78 columns, the
# first line led by FIRST, the others by NEXT; a word longer than a line stands alone.
function(objdigest_wrap out text first next)
  set(result "")
  set(line "${first}")
  set(empty TRUE)
  while(text MATCHES "^[ \t]*([^ \t]+)(.*)$")
    set(word "${CMAKE_MATCH_1}")
    set(text "${CMAKE_MATCH_2}")
    string(LENGTH "${line} ${word}" length)
    if(empty)
      string(APPEND line "${word}")
      set(empty FALSE)
    elseif(length GREATER 78)
      string(APPEND result "${line}\n")
      set(line "${next}${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endwhile()
  set(${out} "${result}${line}\n" PARENT_SCOPE)
endfunction()

# objdigest_hide(VAR): VAR with the characters that CMake lists treat specially (a
# backslash, a semicolon, brackets, which keep what follows them in one element) held
# as placeholders, so that a text split at its line ends gives one element per line.
macro(objdigest_hide var)
  string(REPLACE "\\" "<objdigest-backslash>" ${var} "${${var}}")
  string(REPLACE ";" "<objdigest-semicolon>" ${var} "${${var}}")
  string(REPLACE "[" "<objdigest-open>" ${var} "${${var}}")
  string(REPLACE "]" "<objdigest-close>" ${var} "${${var}}")
endmacro()

# objdigest_restore(VAR): VAR with the placeholders of objdigest_hide turned back into
# what they hold.
macro(objdigest_restore var)
  string(REPLACE "<objdigest-close>" "]" ${var} "${${var}}")
  string(REPLACE "<objdigest-open>" "[" ${var} "${${var}}")
  string(REPLACE "<objdigest-semicolon>" ";" ${var} "${${var}}")
  string(REPLACE "<objdigest-backslash>" "\\" ${var} "${${var}}")
endmacro()

function(objdigest_debian_changelog input output contact)
  file(READ "${input}" text)
  # One list element per line, held as placeholders until the text is written.
  objdigest_hide(text)
  string(REPLACE "\n" ";" lines "${text}")
  set(open "<objdigest-open>")
  set(close "<objdigest-close>")

  set(result "")
  set(entry "")          # the changes of the entry being read
  set(bullet "")         # the text of the bullet being read
  set(in_release FALSE)
  set(in_section FALSE)  # below a "### " heading
  set(versions "")
  set(dates "")
  set(number 0)
  # A last empty line ends the last bullet and entry.
  list(APPEND lines "" "## end")
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(where "${input}, line ${number}")
    set(ends_entry FALSE)
    if(line MATCHES "^## ${open}([0-9]+\\.[0-9]+\\.[0-9]+)${close} - ([0-9-]+)$")
      set(ends_entry TRUE)
      set(next_version ${CMAKE_MATCH_1})
      set(next_date ${CMAKE_MATCH_2})
    elseif(line MATCHES "^## " OR line MATCHES "^${open}[^ ]*${close}: ")
      set(ends_entry TRUE)
      set(next_version "")
    endif()
    if(NOT bullet STREQUAL "" AND NOT line MATCHES "^  +[^ ]")
      # The bullet ends here.
      objdigest_restore(bullet)
      if(in_section)
        objdigest_wrap(wrapped "${bullet}" "    - " "      ")
      else()
        objdigest_wrap(wrapped "${bullet}" "  * " "    ")
      endif()
      string(APPEND entry "${wrapped}")
      set(bullet "")
    endif()
    if(ends_entry)
      if(in_release)
        if(entry STREQUAL "")
          message(FATAL_ERROR "${where}: the section of ${version} has no bullet before it ends")
        endif()
        objdigest_debian_date(debian_date "${date}")
        string(APPEND result "objdigest (${version}) unstable; urgency=medium\n\n${entry}\n"
                             " -- ${contact}  ${debian_date}\n\n")
      endif()
      set(in_release FALSE)
      set(in_section FALSE)
      set(entry "")
      if(NOT next_version STREQUAL "")
        list(LENGTH versions count)
        if(count GREATER 0)
          list(GET versions -1 newer_version)
          list(GET dates -1 newer_date)
          if(NOT next_version VERSION_LESS newer_version)
            message(FATAL_ERROR "${where}: ${next_version} stands below ${newer_version}; "
                                "the newest release comes first")
          endif()
          if(next_date STRGREATER newer_date)
            message(FATAL_ERROR "${where}: ${next_version} is dated ${next_date}, after "
                                "${newer_version} of ${newer_date}")
          endif()
        endif()
        list(APPEND versions ${next_version})
        list(APPEND dates ${next_date})
        set(version ${next_version})
        set(date ${next_date})
        set(in_release TRUE)
      endif()
    elseif(in_release)
      if(line MATCHES "^### (.+)$")
        string(APPEND entry "  * ${CMAKE_MATCH_1}:\n")
        set(in_section TRUE)
      elseif(line MATCHES "^- (.+)$")
        set(bullet "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^  +([^ ].*)$")
        if(bullet STREQUAL "")
          message(FATAL_ERROR "${where}: an indented line that continues no bullet")
        endif()
        string(APPEND bullet " ${CMAKE_MATCH_1}")
      elseif(NOT line STREQUAL "")
        message(FATAL_ERROR "${where}: neither a heading nor a bullet: '${line}'")
      endif()
    endif()
  endforeach()
  list(LENGTH versions count)
  if(count EQUAL 0)
    message(FATAL_ERROR "${input} has no heading of the form '## [x.y.z] - YYYY-MM-DD'")
  endif()
  set(same_day FALSE)
  if(count GREATER 1)
    list(GET dates 0 newest)
    list(GET dates 1 second)
    if(newest STREQUAL second)
      set(same_day TRUE)
    endif()
  endif()
  objdigest_restore(result)
  # The last entry ends without an empty line after it.
  string(REGEX REPLACE "\n\n$" "\n" result "${result}")
  file(WRITE "${output}" "${result}")
  set(OBJDIGEST_DEBIAN_CHANGELOG_SAME_DAY ${same_day} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  objdigest_debian_changelog("${INPUT}" "${OUTPUT}" "${CONTACT}")
endif()
