#!/usr/bin/env bash
# The audio that ffmpeg decodes from every sample file is the same before
# tagging, after tagging, and after tagging twice.
#   audio_untouched.sh WYVO_BINARY SAMPLE_DIR
set -euo pipefail
wyvo=$1
sample=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$sample" "$tmp/album"
cd "$tmp/album"

decode_all() {
  for f in *.mp3 *.MP3; do
    printf '%s ' "$f"
    ffmpeg -v error -xerror -i "$f" -f s16le - | md5sum
  done
}

decode_all >"$tmp/before"
"$wyvo" >/dev/null
decode_all >"$tmp/once"
"$wyvo" >/dev/null
decode_all >"$tmp/twice"
cat "$tmp/before"
cmp -s "$tmp/before" "$tmp/once" || { echo "audio changed by tagging"; diff "$tmp/before" "$tmp/once"; exit 1; }
cmp -s "$tmp/before" "$tmp/twice" || { echo "audio changed by tagging twice"; exit 1; }
# The empty-file guard: no decoded stream may be empty.
! grep -q d41d8cd98f00b204e9800998ecf8427e "$tmp/before" || { echo "a file decoded to nothing"; exit 1; }
echo "audio of every file unchanged"
