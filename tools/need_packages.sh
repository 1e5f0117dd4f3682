#!/usr/bin/env bash
# Makes sure the Debian packages named on the command line are there.  As root
# it installs the missing ones; otherwise it prints the apt-get line to run and
# fails.  A package named like a command also counts as there when that
# command is on the PATH (npm, for one, comes inside some nodejs packages).
set -euo pipefail
missing=()
for package in "$@"; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    continue
  fi
  command -v "$package" >/dev/null 2>&1 && continue
  missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing Debian packages; install them with:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
