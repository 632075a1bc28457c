#!/usr/bin/env bash
# Installs those of the given Debian packages that are missing: as root with
# apt-get, else through sudo when there is one.
#   scripts/install-packages.sh package...
# Exit status: 0 when all are there afterwards, 3 when some are missing and
# cannot be installed here (they are named, with the command to hand an
# administrator), another status when apt-get itself failed.
set -euo pipefail
missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" ||
    missing+=("$package")
done
((${#missing[@]})) || exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "Missing Debian packages: ${missing[*]}"
  echo "They cannot be installed without root. Ask an administrator to run:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 3
fi
echo "Installing: ${missing[*]}"
if ! "${sudo[@]}" apt-get update -qq ||
  ! DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq \
    "${missing[@]}" >/dev/null; then
  echo "Could not install: ${missing[*]}. Ask an administrator to run:"
  echo "  sudo apt-get install ${missing[*]}"
  exit 3
fi
