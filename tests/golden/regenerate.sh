#!/usr/bin/env bash
# Rewrites the golden listings from the tev binary given (default
# build/tev).  Run it only when a change of the listing is intended, and
# name that change in the commit.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tev=$(realpath "${1:-$root/build/tev}")
golden=$root/tests/golden
export TZ=UTC
while IFS='|' read -r name options files args; do
  [[ "$name" == \#* ]] && continue
  name=${name//[[:space:]]/}
  [[ -z "$name" ]] && continue
  for opt in $options; do
    case_name=$name
    [[ "$opt" == "-" ]] || case_name=$name${opt//,/}
    dir=$(mktemp -d)
    for f in $files; do
      if [[ "$f" == */ ]]; then mkdir "$dir/$f"; else cp "$root/$f" "$dir/"; fi
    done
    for f in "$dir"/*; do [[ -f "$f" ]] && touch -d '2026-01-05 12:00:00 UTC' "$f"; done
    argv=()
    [[ "$opt" == "-" ]] || IFS=',' read -r -a argv <<<"$opt"
    for a in $args; do argv+=("$a"); done
    status=0
    (cd "$dir" && exec -a tev "$tev" "${argv[@]}") >"$golden/$case_name.out" 2>"$golden/$case_name.err" || status=$?
    echo "$status" >"$golden/$case_name.status"
    rm -rf "$dir"
  done
done <"$golden/cases.txt"
