# Run by CPack on the staged tree of the Debian package, before it is packed:
# adds what Debian policy asks of a package and `cmake --install` does not
# need: the copyright file and the changelog, the man page gzipped, a
# binary without the compiler's .comment section, lintian's overrides. gzip -n keeps timestamps
# out, so the package is the same each time it is built.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(doc "${root}/usr/share/doc/wyvo")
set(page "${root}/usr/share/man/man1/wyvo.1")

file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_WYVO_SOURCE_DIR}/LICENSE" "${doc}/copyright")
file(COPY_FILE "${CPACK_WYVO_SOURCE_DIR}/packaging/changelog" "${doc}/changelog")
file(MAKE_DIRECTORY "${root}/usr/share/lintian/overrides")
file(COPY_FILE "${CPACK_WYVO_SOURCE_DIR}/packaging/lintian-overrides"
     "${root}/usr/share/lintian/overrides/wyvo")
foreach(file "${doc}/changelog" "${page}")
  execute_process(COMMAND gzip -n -9 -f "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()
execute_process(COMMAND strip --remove-section=.comment
                        "${root}/usr/bin/wyvo" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "strip failed")
endif()
# Directories and files as Debian expects them, whatever the umask or the
# modes of the sources.
file(GLOB_RECURSE staged LIST_DIRECTORIES true "${root}/usr/*")
foreach(path "${root}/usr" ${staged})
  if(IS_DIRECTORY "${path}" OR path STREQUAL "${root}/usr/bin/wyvo")
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
         GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
         WORLD_READ)
  endif()
endforeach()
