# The time that the packages give their files, as Debian's reproducible
# builds ask: SOURCE_DATE_EPOCH when it is set, else the time of the last
# commit of the source tree, else (a source tarball without .git, whose
# files all carry that commit's time) the time of its CMakeLists.txt.
function(wyvo_source_date_epoch result source_dir)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${result} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  find_program(WYVO_GIT git)
  if(WYVO_GIT AND EXISTS "${source_dir}/.git")
    execute_process(COMMAND "${WYVO_GIT}" -C "${source_dir}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND epoch MATCHES "^[0-9]+$")
      set(${result} "${epoch}" PARENT_SCOPE)
      return()
    endif()
  endif()
  file(TIMESTAMP "${source_dir}/CMakeLists.txt" epoch "%s" UTC)
  set(${result} "${epoch}" PARENT_SCOPE)
endfunction()
