#!/bin/sh
# Makes sure the Debian packages named as arguments are installed.  As root the
# missing ones are installed; otherwise the command that installs them is
# printed and the script fails.  Off Debian (no dpkg) nothing is checked.
set -e
command -v dpkg >/dev/null 2>&1 || exit 0

missing=
for package in "$@"; do
  dpkg -s "$package" 2>/dev/null | grep -q '^Status: install ok installed' ||
    missing="$missing $package"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing Debian packages:$missing" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq $missing
else
  echo "Missing Debian packages; install them as root with:" >&2
  echo "  apt-get install$missing" >&2
  exit 1
fi
