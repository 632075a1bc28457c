# Read by cpack before it makes a package: every file of the package, and
# the archive itself, gets the source tree's time, so that the same sources
# give the same bytes from any folder at any time.
include("${CPACK_WYVO_SOURCE_DIR}/cmake/source-date-epoch.cmake")
wyvo_source_date_epoch(epoch "${CPACK_WYVO_SOURCE_DIR}")
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
