#!/usr/bin/env bash
# The console window's wait, where a person would see it: wyvo.exe started
# by `wine start` on a virtual display (Xvfb) gets a console window of its
# own, as a double-click or a drop gives it. Keys are typed into that window
# (xdotool), and its text is read back through the console
# (wyvo_windows_console screen).
#   tests/run/console_wait.sh BUILD_WIN   (WINEPREFIX set, as
#                                          scripts/windows-tests.sh sets it)
# Each row: what is done, and what must follow. Fails on the first row that
# does not hold.
set -euo pipefail
build=$1
exe="$PWD/$build/wyvo.exe"
helper="$PWD/$build/tests/wyvo_windows_console.exe"
work=$(mktemp -d "${TMPDIR:-/tmp}/wyvo-console-wait.XXXXXX")
xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

# A display of its own, whichever number is free.
Xvfb -displayfd 5 -nolisten tcp -screen 0 1024x768x24 5>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=":$(cat "$work/display")"
# A wine server started on that display, so that consoles get windows there.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
wineserver -p
wine cmd /c exit </dev/null >/dev/null 2>&1

row=0
fail() { echo "FAILED: $title: $*"; [ ! -f "$work/screen.txt" ] || cat "$work/screen.txt"; exit 1; }

# A new album of `$1` files in its own folder, and a copy of wyvo.exe named
# for the row, so that its process and window are found by name.
new_row() {
  row=$((row + 1))
  title=$1
  folder="$work/album$row"
  program="wyvo-wait-$row.exe"
  mkdir -p "$folder"
  printf 'TAG\n\nBand\nLive\n1999\nDemo\n' >"$folder/wyvo.cfg"
  : >"$folder/descript.ion"
  for i in $(seq -w "$2"); do
    printf 'audio' >"$folder/t$i.mp3"
    printf 't%s.mp3 Title %s\n' "$i" "$i" >>"$folder/descript.ion"
  done
  cp "$exe" "$work/$program"
  echo "== $title"
}

windows_name() { printf 'Z:%s' "${1//\//\\}"; }

# wyvo.exe in a console window of its own, started in the row's album:
#   start_in_window [START_OPTION...] [-- ARGUMENT...]
start_in_window() {
  local options=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ $# -eq 0 ] || shift
  wine start "${options[@]}" /d "$(windows_name "$folder")" /unix \
    "$work/$program" "$@" </dev/null >/dev/null 2>&1
}

running() { pgrep -f "$program" >/dev/null; }

# The window's text into $work/screen.txt.
read_screen() {
  rm -f "$work/screen.txt"
  wine "$helper" screen "$program" "$(windows_name "$work/screen.txt")" \
    </dev/null >/dev/null 2>&1 || return 1
}

tagged() { [ "$(stat -c %s "$1")" -eq 133 ]; }

# Waits up to 30 s for the prompt in the window. The window's text is read
# only once the last file is tagged: a program attached to the console while
# the run starts would count as another one of its programs, and a console
# shared with another program does not wait.
wait_for_prompt() {
  local last
  last=$(ls "$folder"/t*.mp3 | tail -n 1)
  for _ in $(seq 300); do tagged "$last" && break; sleep 0.1; done
  for _ in $(seq 60); do
    read_screen && grep -q '^Press Enter to close this window\.$' "$work/screen.txt" &&
      return 0
    sleep 0.5
  done
  fail "no prompt in the window after 30 s"
}

# Waits up to `$1` seconds for the run to end.
ends_within() {
  for _ in $(seq $(($1 * 10))); do running || return 0; sleep 0.1; done
  return 1
}

type_into_window() {
  local window
  window=$(timeout 10 xdotool search --sync --onlyvisible --name "$program" |
    head -n 1) || true
  [ -n "$window" ] || fail "no window to type $* into"
  timeout 10 xdotool windowfocus --sync "$window" "$@" || fail "could not type $*"
}

all_tagged() {
  local file
  for file in "$folder"/t*.mp3; do
    tagged "$file" || fail "$file not tagged"
  done
}

new_row "no key: still waiting at 3 s, the report and the prompt on screen" 3
start_in_window
wait_for_prompt
sleep 3
running || fail "the run ended with no key typed"
read_screen || fail "the window's text could not be read"
grep -q '^Total 3 files\. End Of Mission\.\.\.$' "$work/screen.txt" ||
  fail "no total line on screen"
all_tagged

title="x typed: still waiting; Enter: the window closes"
echo "== $title"
type_into_window type x
sleep 2
running || fail "x closed the window"
type_into_window key Return
ends_within 10 || fail "Enter did not close the window"

new_row "Enter typed while 3,000 files are tagged: still waiting after the report" 3000
start_in_window
type_into_window key Return
! tagged "$folder/t3000.mp3" ||
  fail "the run had ended before Enter was typed: give it more files"
wait_for_prompt
sleep 2
running || fail "the Enter typed during the run closed the window"
all_tagged
type_into_window key Return
ends_within 10 || fail "Enter did not close the window"

new_row "a console without a window (CREATE_NO_WINDOW): ends by itself" 3
(cd "$folder" && timeout 60 wine "$helper" nowindow "$(windows_name "$work/$program")" \
  </dev/null >/dev/null 2>&1) || fail "the run did not end by itself (status $?)"
all_tagged

new_row "a minimised window (start /min): ends by itself" 3
start_in_window /min
ends_within 30 || fail "a minimised window waited"
all_tagged

new_row "two folders named: one wait, at the end" 3
mkdir "$folder/B"
cp "$folder/wyvo.cfg" "$folder/descript.ion" "$folder"/t*.mp3 "$folder/B/"
rm "$folder"/t*.mp3
cp "$folder/B"/t*.mp3 "$folder/"
start_in_window -- . B
wait_for_prompt
sleep 2
running || fail "the run ended with no key typed"
[ "$(grep -c '^Press Enter' "$work/screen.txt")" -eq 1 ] || fail "not one prompt"
[ "$(grep -c '^Folder ' "$work/screen.txt")" -eq 2 ] || fail "not two folders"
all_tagged
folder="$folder/B" all_tagged
type_into_window key Return
ends_within 10 || fail "Enter did not close the window"

echo "console wait: $row rows passed"
