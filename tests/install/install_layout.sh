#!/usr/bin/env bash
# cmake --install puts the program and its man page under the prefix.
#   install_layout.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
find "$prefix" -type f -printf '%P\n' | sort >"$prefix.list"
cat "$prefix.list"
expected=$'bin/wyvo\nshare/man/man1/wyvo.1'
actual=$(cat "$prefix.list")
rm -f "$prefix.list"
[ "$actual" = "$expected" ] || { echo "expected exactly: $expected"; exit 1; }
[ -x "$prefix/bin/wyvo" ]
