#!/bin/sh
# The tool needs the C library alone at run time: no C++ runtime loaded.
# $1: the built tool.
set -eu
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
if [ "$needed" != "libc.so.6" ]; then
  echo "the tool loads: $needed"
  exit 1
fi
