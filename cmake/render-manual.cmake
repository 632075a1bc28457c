# Renders the man page PAGE as plain text into TEXT, for the Windows ZIP:
# UTF-8 without overstriking or escape sequences, CR LF line ends.
execute_process(
  COMMAND ${GROFF} -t -man -Tutf8 -P-c -P-b -P-u -P-o ${PAGE}
  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "groff could not render ${PAGE}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
