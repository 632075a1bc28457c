# Sourced by the script tests that need a file system of their own: a small
# tmpfs mounted in a private mount namespace, so that nothing outside the
# test sees it. Such a script starts with
#   source "$(dirname "$0")/../support/private_tmpfs.sh"
#   enter_private_mount_namespace "$0" "$@"     # runs the script again inside
#   mount_private_tmpfs OPTIONS                 # then cd "$work/disk"
# and is called as `script WYVO_BINARY`; it exits 77 when it cannot run here.

# Runs the script again in a private mount namespace, with --inside after its
# argument; returns at once when already there.
enter_private_mount_namespace() {
  local script=$1 binary=$2
  [ "${3:-}" = --inside ] && return 0
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: mounting a tmpfs needs root"; exit 77; }
  if ! unshare -m --propagation private true 2>/dev/null; then
    echo "SKIP: this machine forbids mount namespaces"
    exit 77
  fi
  exec unshare -m --propagation private bash "$script" "$binary" --inside
}

# Mounts a tmpfs with the mount OPTIONS at $work/disk, in a new folder $work
# that is removed when the script ends.
mount_private_tmpfs() {
  work=$(mktemp -d)
  trap 'cd /; umount "$work/disk" 2>/dev/null || true; rm -rf "$work"' EXIT
  mkdir "$work/disk"
  if ! mount -t tmpfs -o "$1" tmpfs "$work/disk"; then
    echo "SKIP: this machine cannot mount a tmpfs with $1"
    exit 77
  fi
}
