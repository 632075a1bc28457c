#!/usr/bin/env bash
# The Windows ZIP holds what a Windows user needs, as Windows shows it: the
# exe with its version resource, README.txt, LICENSE.txt and the manual
# written for Windows as ASCII text with CR LF line ends (every word of it
# found by Notepad's search), and the sample album, its text files with CR LF
# too.
#   windows_zip.sh ZIP
set -euo pipefail
zip=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unzip -q "$zip"
top=$(basename "$zip" .zip)
fail=0
check() { if ! "$@"; then echo "FAILED: $*"; fail=1; fi; }
for file in wyvo.exe README.txt LICENSE.txt wyvo-manual.txt sample/wyvo.cfg \
  sample/descript.ion sample/01-intro.mp3; do
  check [ -s "$top/$file" ]
done
lacks() { ! LC_ALL=C grep -qaP "$1" "$2"; }
crlf_only() { ! LC_ALL=C grep -q $'[^\r]$' "$1" && [ -s "$1" ]; }
for text in README.txt LICENSE.txt wyvo-manual.txt sample/descript.ion \
  sample/wyvo.cfg sample/liner-notes.txt; do
  check crlf_only "$top/$text"
done
for text in README.txt wyvo-manual.txt; do
  check lacks '[^\x00-\x7F]' "$top/$text"
  check lacks '@WYVO_VERSION@' "$top/$text"
done
check grep -q '^5\. WHEN A NAME IS "NOT FOUND"' "$top/wyvo-manual.txt"
check grep -q 'Press Enter to close this window' "$top/wyvo-manual.txt"
check grep -q 'Get-ChildItem' "$top/README.txt"
# The version resource: its strings are UTF-16 in the exe.
check grep -qaP 'P\x00r\x00o\x00d\x00u\x00c\x00t\x00V\x00e\x00r\x00s\x00i\x00o\x00n' "$top/wyvo.exe"
[ "$fail" -eq 0 ] && echo "the ZIP holds what a Windows user needs"
exit $fail
