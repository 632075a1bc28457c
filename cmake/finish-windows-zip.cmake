# Run by CPack after it has made the Windows ZIP. CPack takes the files in
# the order the file system lists them, so the ZIP is made anew from the
# staged tree with Info-ZIP's zip: its entries sorted by name, each with the
# source tree's time (in UTC) and no extra fields (no access or change time,
# no owner), the same from any folder.
include("${CPACK_WYVO_SOURCE_DIR}/cmake/source-date-epoch.cmake")
wyvo_source_date_epoch(epoch "${CPACK_WYVO_SOURCE_DIR}")
find_program(ZIP zip)
if(NOT ZIP)
  message(FATAL_ERROR "the Windows ZIP needs zip (Debian: zip)")
endif()
get_filename_component(staging "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
file(GLOB_RECURSE entries LIST_DIRECTORIES false RELATIVE "${staging}"
     "${CPACK_TEMPORARY_DIRECTORY}/*")
list(SORT entries)
execute_process(COMMAND touch -d "@${epoch}" ${entries}
                WORKING_DIRECTORY "${staging}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not set the time of the staged files")
endif()
string(REPLACE ";" "\n" listing "${entries}")
file(WRITE "${staging}/zip-entries.txt" "${listing}\n")
set(ENV{TZ} UTC)
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  file(REMOVE "${zip}")
  execute_process(COMMAND "${ZIP}" -q -X -D -9 "${zip}" -@
                  INPUT_FILE "${staging}/zip-entries.txt"
                  WORKING_DIRECTORY "${staging}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not make ${zip} anew")
  endif()
endforeach()
