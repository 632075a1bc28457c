#!/usr/bin/env bash
# Makes the MP3 files of the sample album in sample/: a second of tone or
# silence each, a few KB, encoded with lame. The files are committed; run this
# only to make them anew (it needs Debian's lame and ffmpeg).
set -euo pipefail
cd "$(dirname "$0")/../sample"

# Writes one second of 8 kHz mono PCM, a sine of the given pitch (0: silence).
make_wav() {
  ffmpeg -v error -y -f lavfi -i "sine=frequency=$1:sample_rate=8000:duration=1" \
    -af "volume=$2" -ac 1 "$3"
}

encode() {  # wav mp3 [extra lame options...]
  local wav=$1 mp3=$2
  shift 2
  lame --quiet --noreplaygain -b 16 -m m "$@" "$wav" "$mp3"
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
make_wav 440 0.5 "$tmp/a.wav"
make_wav 660 0.5 "$tmp/e.wav"
make_wav 880 0.3 "$tmp/high.wav"
make_wav 440 0 "$tmp/silence.wav"

encode "$tmp/a.wav" 01-intro.mp3
encode "$tmp/e.wav" "02 first light.mp3"
encode "$tmp/high.wav" 03-Tone.MP3
encode "$tmp/silence.wav" 04-silence.mp3
# A file that already carries an ID3v2 tag at its front and an old ID3v1
# record at its end: the tool replaces the record and keeps the ID3v2 tag.
encode "$tmp/a.wav" 05-retagged.mp3 --add-id3v2 --tt "Old title" --ta "Old artist"
