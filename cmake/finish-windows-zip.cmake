# Run by CPack after it has made the Windows ZIP: CPack takes the files in
# the order the file system lists them, so the ZIP is made anew from the
# staged tree with its entries sorted by name and the source tree's time, the
# same from any folder.
include("${CPACK_WYVO_SOURCE_DIR}/cmake/source-date-epoch.cmake")
wyvo_source_date_epoch(epoch "${CPACK_WYVO_SOURCE_DIR}")
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
string(TIMESTAMP when "%Y-%m-%d %H:%M:%S UTC" UTC)
get_filename_component(staging "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
# The files alone: a folder named here would bring its files a second time.
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${staging}"
     "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT entries)
string(REPLACE ";" "\n" listing "${entries}")
file(WRITE "${staging}/zip-entries.txt" "${listing}\n")
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip
            "--mtime=${when}" --files-from=zip-entries.txt
    WORKING_DIRECTORY "${staging}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not make ${zip} anew")
  endif()
endforeach()
