#!/usr/bin/env bash
# The portable Linux archive: a static build packed by cpack -G TGZ holds
# bin/wyvo (no program interpreter, no shared library), its man page, the
# README, the licence and the sample album; and that wyvo, alone in an empty
# root (no C library there), tags the sample album exactly as the build
# under test does: the same report, the same bytes.
#   static_archive.sh SOURCE_DIR DYNAMIC_WYVO
set -euo pipefail
source_dir=$(realpath "$1")
dynamic=$(realpath "$2")
skip=77
command -v unshare >/dev/null || { echo "SKIP: needs unshare (Debian: util-linux)"; exit $skip; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -S "$source_dir" -B "$work/build-static" -DWYVO_STATIC=ON \
  -DCMAKE_BUILD_TYPE=Release -DWYVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/build-static" -j "$(nproc)" >/dev/null
(cd "$work/build-static" && cpack -G TGZ >/dev/null)
archive=$(ls "$work"/build-static/wyvo-*-linux-x86_64.tar.gz)
top=$(basename "$archive" .tar.gz)
echo "$(basename "$archive"):"
listing=$(tar -tvzf "$archive")
echo "$listing"
for path in bin/wyvo share/man/man1/wyvo.1 share/doc/wyvo/README.md \
  share/doc/wyvo/LICENSE share/doc/wyvo/examples/wyvo.cfg \
  share/doc/wyvo/examples/descript.ion share/doc/wyvo/examples/01-intro.mp3; do
  grep -q " $top/$path\$" <<<"$listing" || { echo "the archive lacks $path"; exit 1; }
done
if grep -vqE '^[-d]r[-w]xr-xr-x root/root |^-rw-r--r-- root/root ' <<<"$listing"; then
  echo "entries of another owner or mode"; exit 1
fi

# The README's lines that install it under ~/.local and remove it, as
# written there, in a home whose ~/.local/share is private: its mode and
# time stay (tar would set both to the archive's), and the removal leaves only folders that others share.
home="$work/home"
mkdir -p "$home/.local/share/doc" "$home/.local/share/man"
chmod 700 "$home/.local/share"
touch -d 2020-01-01 "$home/.local/share"
before=$(stat -c '%a %Y' "$home/.local/share")
readme="$source_dir/README.md"
unpack=$(grep -m 1 '^mkdir -p ~/.local && tar ' "$readme")
removal=$(grep -m 1 '^tar -tzf wyvo-' "$readme")
(cd "$(dirname "$archive")" && HOME="$home" bash -e -c "$unpack" ) ||
  { echo "the README's unpack line failed: $unpack"; exit 1; }
[ -x "$home/.local/bin/wyvo" ] || { echo "the unpack line put no ~/.local/bin/wyvo"; exit 1; }
after=$(stat -c '%a %Y' "$home/.local/share")
[ "$before" = "$after" ] || { echo "~/.local/share was $before, is $after"; exit 1; }
(cd "$(dirname "$archive")" && HOME="$home" bash -e -c "$removal") ||
  { echo "the README's removal line failed: $removal"; exit 1; }
left=$(cd "$home/.local" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
[ "$left" = "bin share share/doc share/man share/man/man1 " ] ||
  { echo "left after the README's removal: $left"; exit 1; }

tar -xzf "$archive" -C "$work"
wyvo="$work/$top/bin/wyvo"
if readelf -l "$wyvo" | grep -q INTERP || readelf -d "$wyvo" | grep -q NEEDED; then
  echo "the archive's wyvo is not static"; exit 1
fi

# The empty root: the program and a copy of the album, nothing else.
root="$work/root"
mkdir -p "$root"
cp "$wyvo" "$root/wyvo"
cp -r "$source_dir/sample" "$root/album"
cp -r "$source_dir/sample" "$work/album"
# As root the mount namespace alone; otherwise a user namespace, where the
# system allows one.
as=()
[ "$(id -u)" -eq 0 ] || as=(-r)
if ! unshare "${as[@]}" --root="$root" --wd=/album /wyvo >"$work/static.out" 2>"$work/static.err"; then
  if [ "$(id -u)" -ne 0 ] && ! unshare -r true 2>/dev/null; then
    echo "SKIP: an empty root needs root or user namespaces"; exit $skip
  fi
  echo "the static wyvo failed in an empty root:"; cat "$work/static.err"; exit 1
fi
(cd "$work/album" && "$dynamic" >"$work/dynamic.out" 2>"$work/dynamic.err")
cmp "$work/static.out" "$work/dynamic.out"
cmp "$work/static.err" "$work/dynamic.err"
diff -r "$root/album" "$work/album"
echo "in an empty root the static wyvo tags the album as the dynamic one does"
