# Copies the text file IN to OUT with CR LF line ends, as Notepad and
# `type` show them, replacing @WYVO_VERSION@ with VERSION.
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(REPLACE "@WYVO_VERSION@" "${VERSION}" text "${text}")
file(WRITE ${OUT} "${text}")
