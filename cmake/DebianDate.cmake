# SPDX-License-Identifier: MIT
# OBJDIGEST_DEBIAN_DATE: OBJDIGEST_RELEASE_DATE (YYYY-MM-DD) in the form a Debian
# changelog wants, "Tue, 22 Dec 2026 00:00:00 +0000", computed from the date alone
# so that every build of one release gives the same text.
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" _ "${OBJDIGEST_RELEASE_DATE}")
set(_year ${CMAKE_MATCH_1})
math(EXPR _month "1${CMAKE_MATCH_2} - 100")
math(EXPR _day "1${CMAKE_MATCH_3} - 100")
# Days since 1970-01-01 of a civil date (the proleptic Gregorian calendar).
if(_month LESS_EQUAL 2)
  math(EXPR _year "${_year} - 1")
  math(EXPR _shifted "${_month} + 9")
else()
  math(EXPR _shifted "${_month} - 3")
endif()
math(EXPR _era "${_year} / 400")
math(EXPR _yearOfEra "${_year} - ${_era} * 400")
math(EXPR _dayOfYear "(153 * ${_shifted} + 2) / 5 + ${_day} - 1")
math(EXPR _dayOfEra "${_yearOfEra} * 365 + ${_yearOfEra} / 4 - ${_yearOfEra} / 100 + ${_dayOfYear}")
math(EXPR _days "${_era} * 146097 + ${_dayOfEra} - 719468")
math(EXPR _seconds "${_days} * 86400")
set(_saved "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${_seconds})
string(TIMESTAMP OBJDIGEST_DEBIAN_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${_saved}")
