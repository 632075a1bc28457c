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
exit $fail
