#!/usr/bin/env bash
# The man page renders with every groff warning turned on, and none shows.
#   man_page_renders.sh MAN_PAGE
set -euo pipefail
command -v groff >/dev/null || { echo "SKIP: needs groff (Debian: groff-base)"; exit 77; }
warnings=$(groff -t -man -ww -z -Tutf8 "$1" 2>&1)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
# Every message of the report is documented.
for message in "(not Mp3)" "(not found)" "(write error)" "(name too long)" \
  "Error open wyvo.cfg" "Error open descript.ion" "Error in file wyvo.cfg" \
  "End Of Mission"; do
  grep -qF -- "$message" "$1" || { echo "man page lacks: $message"; exit 1; }
done
echo "man page renders without warnings"
