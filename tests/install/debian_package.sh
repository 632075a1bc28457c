#!/usr/bin/env bash
# CPack builds a .deb that holds the program and the man page.
#   debian_package.sh BUILD_DIR
set -euo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$1/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/*.deb)
echo "$(basename "$deb")"
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Architecture|Depends|Section):'
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
for path in ./usr/bin/wyvo ./usr/share/man/man1/wyvo.1; do
  grep -q " $path\$" <<<"$contents" || { echo "package lacks $path"; exit 1; }
done
# The packaged program runs: its banner comes first even in an empty folder.
mkdir "$out/root" "$out/empty"
dpkg-deb --extract "$deb" "$out/root"
banner=$(cd "$out/empty" && "$out/root/usr/bin/wyvo" 2>/dev/null | head -1 || true)
[ "$banner" = "WYVO v0.02." ] || { echo "packaged program printed: $banner"; exit 1; }
