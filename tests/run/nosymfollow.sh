#!/usr/bin/env bash
# On a mount that follows no symbolic links (nosymfollow, an administrator's
# way to neutralise links on shared media) the tool follows none either,
# even a user's own link to his own MP3 file, which it follows elsewhere.
# The mount is a small tmpfs in a private mount namespace.
#   nosymfollow.sh WYVO_BINARY
set -euo pipefail
wyvo=$(realpath "$1")
source "$(dirname "$0")/../support/private_tmpfs.sh"
enter_private_mount_namespace "$0" "$@"
mount_private_tmpfs size=64k,nosymfollow
cd "$work/disk"
printf 'TAG\n\nBand\nLive\n1999\nDemo\n' >wyvo.cfg
printf 'x.mp3 Linked\nreal.mp3 Real\n' >descript.ion
printf 'audio' >real.mp3
ln -s real.mp3 x.mp3
# The kernel itself refuses the link here.
if cat x.mp3 >/dev/null 2>&1; then echo "the mount follows links"; exit 1; fi

"$wyvo" >"$work/report"
fail=0
grep -qx 'Skip file x.mp3 (not found)' "$work/report" || { echo "FAILED: x.mp3 was not refused"; fail=1; }
# real.mp3 is tagged once, by its own name.
[ "$(stat -c %s real.mp3)" -eq $((5 + 128)) ] || { echo "FAILED: real.mp3 is $(stat -c %s real.mp3) bytes"; fail=1; }
cat "$work/report"

# An input linked there is refused as the link rule refuses it: "Permission
# denied", not the kernel's "Too many levels of symbolic links".
mkdir common
mv wyvo.cfg common/wyvo.cfg
ln -s common/wyvo.cfg wyvo.cfg
status=0
"$wyvo" >/dev/null 2>"$work/errors" || status=$?
grep -qx 'Error open wyvo.cfg: Permission denied' "$work/errors" ||
  { echo "FAILED: the linked settings gave: $(cat "$work/errors")"; fail=1; }
[ "$status" -eq 1 ] || { echo "FAILED: exit status $status"; fail=1; }
exit $fail
