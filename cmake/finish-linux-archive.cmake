# Run by CPack after it has made the portable Linux archive. CPack takes the
# files in the order the file system lists them, with their own times,
# owners and modes, so the archive is made anew from the staged tree with
# GNU tar: entries sorted by name, each with the source tree's time, owned
# by root, with the modes of an install (rwxr-xr-x or rw-r--r--), and gzip
# without a name or time of its own: the same from any folder.
include("${CPACK_WYVO_SOURCE_DIR}/cmake/source-date-epoch.cmake")
wyvo_source_date_epoch(epoch "${CPACK_WYVO_SOURCE_DIR}")
get_filename_component(staging "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY)
get_filename_component(top "${CPACK_TEMPORARY_DIRECTORY}" NAME)
foreach(archive IN LISTS CPACK_PACKAGE_FILES)
  if(NOT archive MATCHES "\\.tar\\.gz$")
    continue()
  endif()
  file(REMOVE "${archive}")
  execute_process(
    COMMAND tar --sort=name "--mtime=@${epoch}" --owner=root:0
            --group=root:0 --mode=u+rwX,go+rX,go-w --format=gnu -cf - "${top}"
    COMMAND gzip -n -9
    WORKING_DIRECTORY "${staging}"
    OUTPUT_FILE "${archive}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not make ${archive} anew")
  endif()
endforeach()
