#!/usr/bin/env bash
# A run on a full file system: appends that need a new block fail and are
# reported, those files keep their old bytes, and the run goes on to tag the
# files that need no new block. The folder is a small tmpfs mounted in a
# private mount namespace, so nothing outside this test sees it.
#   disk_full.sh WYVO_BINARY
set -euo pipefail
wyvo=$(realpath "$1")
source "$(dirname "$0")/../support/private_tmpfs.sh"
enter_private_mount_namespace "$0" "$@"
mount_private_tmpfs size=64k,nr_inodes=64
mkdir "$work/before"
cd "$work/disk"

record() {  # title -> the 128-byte record for these settings
  printf 'TAG%-30s%-30s%-30s%-4s%-30s\377' "$1" Band Live 1999 Full
}
printf 'TAG\n\nBand\nLive\n1999\nFull\n' >wyvo.cfg
printf 'page.mp3 Page\npart.mp3 Part\ntagged.mp3 New\nsmall.mp3 Small\n' >descript.ion
head -c 4096 /dev/zero | tr '\0' p >page.mp3    # a new record needs a new page
head -c 4000 /dev/zero | tr '\0' q >part.mp3    # 96 bytes fit, 32 do not
{ head -c 3968 /dev/zero | tr '\0' t; record Old; } >tagged.mp3
head -c 100 /dev/zero | tr '\0' s >small.mp3
cp -- *.mp3 "$work/before/"
# Fill the disk to its last byte.
dd if=/dev/zero of=filler bs=4096 2>/dev/null || true
if printf x >>filler 2>/dev/null; then echo "the disk is not full"; exit 1; fi

status=0
"$wyvo" >"$work/report" 2>"$work/errors" || status=$?

expected_report=$(printf '%s\n' "WYVO v0.02." "" \
  " Artist: [$(printf '%-30s' Band)]" "  Album: [$(printf '%-30s' Live)]" \
  "   Year: [1999]" "Comment: [$(printf '%-30s' Full)]" \
  "=========================================" "" \
  page.mp3 "Skip file page.mp3 (write error)" \
  part.mp3 "Skip file part.mp3 (write error)" \
  tagged.mp3 small.mp3 "" "Total 4 files. End Of Mission...")
fail=0
check() { if ! "$@"; then echo "FAILED: $*"; fail=1; fi; }
check [ "$status" -eq 0 ]
check [ ! -s "$work/errors" ]
check [ "$(cat "$work/report")" = "$expected_report" ]
check cmp page.mp3 "$work/before/page.mp3"
check cmp part.mp3 "$work/before/part.mp3"
check cmp tagged.mp3 <({ head -c 3968 "$work/before/tagged.mp3"; record New; })
check cmp small.mp3 <({ cat "$work/before/small.mp3"; record Small; })
cat "$work/report"
ls -l "$work/disk"
exit $fail
