#!/bin/sh
# Builds the tev of an earlier commit of this repository, the previous release
# that bench/release_comparison.sh measures beside the current build.
#
#   bench/build_release.sh <commit> <directory>
#
# The commit's tree is unpacked into <directory> and its tev built in
# <directory>/build/tev (Release, no tests).  Both stay for the next run, which
# only checks the build when the commit is the same.  Without git or without
# the commit in the history (a shallow clone, an unpacked archive) it says so,
# leaves no tev there and succeeds: the comparison then runs without the
# release.
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 <commit> <directory>" >&2
  exit 2
fi
commit=$1
dir=$2
repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 2)

skip() {
  echo "== Previous release $commit: $1; the comparison runs without it"
  rm -rf "$dir"
  exit 0
}

command -v git >/dev/null 2>&1 || skip "git is not installed"
git -C "$repo" rev-parse --git-dir >/dev/null 2>&1 || skip "$repo is not a git repository"
full=$(git -C "$repo" rev-parse --verify -q "$commit^{commit}") || skip "the commit is not in the history"

# The tree is unpacked again only for another commit: unpacking gives every
# file a new time and so the whole build again.
if [ "$(cat "$dir/.commit" 2>/dev/null)" != "$full" ]; then
  rm -rf "$dir"
  mkdir -p "$dir"
  git -C "$repo" archive "$full" | tar -x -C "$dir"
  echo "$full" >"$dir/.commit"
fi
echo "== Building the previous release $commit in $dir/build"
cmake -S "$dir" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DTEV_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir/build" -j "$jobs" --target tev >"$dir/build.log" 2>&1 ||
  { tail -n 30 "$dir/build.log"; echo "$0: the release $commit does not build" >&2; exit 1; }
