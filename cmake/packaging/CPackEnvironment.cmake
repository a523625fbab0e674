# SPDX-License-Identifier: MIT
# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): cpack and the programs
# it starts (strip, dpkg-deb, zip) take the time of the build from SOURCE_DATE_EPOCH,
# which is the configured one whatever the caller's environment holds.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_OBJDIGEST_SOURCE_DATE_EPOCH}")
