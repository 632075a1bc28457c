# Run by CPack after it has made the Debian package. CPack writes the
# package's ar members (debian-binary, control.tar.gz, data.tar.gz) with the
# modes its temporary files got from the umask (rw------- under umask 077):
# each member header's mode is set to rw-r--r--, as dpkg-deb writes it, so
# the package is the same bytes whatever the builder's umask.
# An ar file: "!<arch>\n", then per member a 60-byte header (name 16, time
# 12, owner 6, group 6, mode 8, size 10, "`\n") and its data, padded to an
# even length.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" package_size)
  set(header 8)
  while(header LESS package_size)
    math(EXPR mode_at "${header} + 40")
    file(READ "${package}" member_header OFFSET ${header} LIMIT 60)
    string(SUBSTRING "${member_header}" 48 10 size)
    string(STRIP "${size}" size)
    if(NOT size MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${package}: no ar member header at ${header}")
    endif()
    execute_process(
      COMMAND printf "%-8s" 100644
      COMMAND dd "of=${package}" bs=1 seek=${mode_at} conv=notrunc status=none
      RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "could not set the mode of a member of ${package}")
    endif()
    math(EXPR header "${header} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
