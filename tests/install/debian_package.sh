#!/usr/bin/env bash
# CPack builds a .deb that holds the program, the man page (gzipped), the
# copyright file, the changelog, the README and the sample album, that
# lintian finds clean, and whose program runs.
#   debian_package.sh BUILD_DIR shipped|plain
# A plain build (Debug, sanitizers) is not hardened: only its contents are
# checked.
set -euo pipefail
command -v dpkg-shlibdeps >/dev/null ||
  { echo "SKIP: needs dpkg-shlibdeps (Debian: dpkg-dev)"; exit 77; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack --config "$1/CPackConfig.cmake" -G DEB -B "$out" >/dev/null
deb=$(ls "$out"/*.deb)
echo "$(basename "$deb")"
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Architecture|Depends|Section):'
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
for path in ./usr/bin/wyvo ./usr/share/man/man1/wyvo.1.gz \
  ./usr/share/doc/wyvo/copyright ./usr/share/doc/wyvo/changelog.gz \
  ./usr/share/doc/wyvo/README.md ./usr/share/doc/wyvo/examples/wyvo.cfg \
  ./usr/share/doc/wyvo/examples/descript.ion \
  ./usr/share/doc/wyvo/examples/01-intro.mp3; do
  grep -q " $path\$" <<<"$contents" || { echo "package lacks $path"; exit 1; }
done
# The packaged program runs: its banner comes first even in an empty folder.
mkdir "$out/root" "$out/empty"
dpkg-deb --extract "$deb" "$out/root"
banner=$(cd "$out/empty" && "$out/root/usr/bin/wyvo" 2>/dev/null | head -1 || true)
[ "$banner" = "WYVO v0.02." ] || { echo "packaged program printed: $banner"; exit 1; }
if [ "${2:-shipped}" = plain ]; then
  echo "a plain build: hardening and lintian are checked in the shipped build"
  exit 0
fi
# Stripped, without the compiler's notes, and hardened.
if readelf -S "$out/root/usr/bin/wyvo" | grep -qE '\.(comment|symtab|debug)'; then
  echo "the packaged program is not stripped"; exit 1
fi
readelf -d "$out/root/usr/bin/wyvo" | grep -q 'BIND_NOW' || { echo "no BIND_NOW"; exit 1; }

if ! command -v lintian >/dev/null; then
  echo "SKIP: lintian is not installed (Debian: lintian)"
  exit 77
fi
# lintian warns when run as root; the warning is not about the package. It
# leaves files of its own (mldbm-elf-*) in TMPDIR: a folder that goes with
# this test's.
mkdir "$out/lintian-tmp"
report=$(TMPDIR="$out/lintian-tmp" lintian -I --pedantic --fail-on error,warning "$deb" 2>&1 |
  grep -v 'running with root privileges' || true)
echo "lintian: ${report:-nothing to report}"
[ -z "$report" ] || exit 1
