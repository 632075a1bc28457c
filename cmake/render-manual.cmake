# Renders the man page PAGE as plain text into TEXT, for the Windows ZIP:
# without hyphenation, overstriking or escape sequences, with an ASCII dash
# and bullet (a search in Notepad finds every word), UTF-8 with a byte order
# mark (which Notepad and `type` need for the few letters beyond ASCII), and
# CR LF line ends.
execute_process(
  COMMAND ${GROFF} -t -man -Tutf8 -rHY=0 -P-c -P-b -P-u -P-o ${PAGE}
  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "groff could not render ${PAGE}")
endif()
# The em dash, the bullet, the hyphen and the minus sign, as groff writes
# them in UTF-8.
string(REPLACE "—" "--" text "${text}")
string(REPLACE "•" "*" text "${text}")
string(REPLACE "‐" "-" text "${text}")
string(REPLACE "−" "-" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE ${TEXT} "${byte_order_mark}${text}")
