#!/usr/bin/env bash
# cmake --install puts the program, its man page, the README and the sample
# album under the prefix, also one whose name holds a blank; and the
# README's line that removes an install removes every file of it.
#   install_layout.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/My Tools"
cmake --install "$build" --prefix "$prefix" >/dev/null
actual=$(find "$prefix" -type f -printf '%P\n' | sort)
echo "$actual"
expected=$(printf '%s\n' bin/wyvo share/doc/wyvo/README.md \
  "share/doc/wyvo/examples/02 first light.mp3" \
  share/doc/wyvo/examples/01-intro.mp3 share/doc/wyvo/examples/03-Tone.MP3 \
  share/doc/wyvo/examples/04-silence.mp3 share/doc/wyvo/examples/05-retagged.mp3 \
  share/doc/wyvo/examples/descript.ion share/doc/wyvo/examples/liner-notes.txt \
  share/doc/wyvo/examples/README \
  share/doc/wyvo/examples/wyvo.cfg share/man/man1/wyvo.1 | sort)
[ "$actual" = "$expected" ] || { echo "expected exactly:"; echo "$expected"; exit 1; }
[ -x "$prefix/bin/wyvo" ]
# The README's removal, as written there, run where the README runs it,
# with the manifest of this build.
source_dir=$(realpath "$(dirname "$0")/../..")
removal=$(sed -n '/build\/install_manifest.txt/{/^xargs\|^sed/p}' "$source_dir/README.md")
[ "$(wc -l <<<"$removal")" -eq 2 ] || { echo "the README's removal is not two lines:"; echo "$removal"; exit 1; }
(cd "$build" && bash -e -c "${removal//build\/install_manifest.txt/install_manifest.txt}")
# Only the folders that others share are left.
left=$(find "$prefix" -mindepth 1 -printf '%P\n' | sort)
shared=$(printf '%s\n' bin share share/doc share/man share/man/man1)
[ "$left" = "$shared" ] || { echo "left after the removal:"; echo "$left"; exit 1; }
echo "installed under a prefix with a blank, and removed with its folders"
