#!/usr/bin/env bash
# The Windows ZIP holds what a Windows user needs, as Windows shows it: the
# exe with its version resource, README.txt and LICENSE.txt with CR LF
# line ends, the manual as text without hyphens Notepad cannot search
# (U+2010) and without bullets or dashes outside ASCII, UTF-8 with a byte
# order mark, and the sample album.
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
for text in README.txt LICENSE.txt wyvo-manual.txt; do
  check crlf_only "$top/$text"
done
check [ "$(head -c 3 "$top/wyvo-manual.txt" | od -An -tx1 | tr -d ' ')" = efbbbf ]
# U+2010, U+2022 and U+2014 in UTF-8.
for character in '\xE2\x80\x90' '\xE2\x80\xA2' '\xE2\x80\x94'; do
  check lacks "$character" "$top/wyvo-manual.txt"
done
check grep -q '^WINDOWS' "$top/wyvo-manual.txt"
check grep -q 'Get-ChildItem' "$top/README.txt"
check lacks '[^\x00-\x7F]' "$top/README.txt"
# The version resource: its strings are UTF-16 in the exe.
check grep -qaP 'P\x00r\x00o\x00d\x00u\x00c\x00t\x00V\x00e\x00r\x00s\x00i\x00o\x00n' "$top/wyvo.exe"
[ "$fail" -eq 0 ] && echo "the ZIP holds what a Windows user needs"
exit $fail
