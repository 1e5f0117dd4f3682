#!/bin/sh
# The program library's costs against the listing's.
#
#   bench/library.sh <tev binary>
#
# A bank of 2,000 distinct programs (the example F2, its delay varied) is
# imported into a new library and listed whole with --all -n: the
# instructions of each (callgrind; target: the import at most 6 times the
# listing).  Then 100,000 programs are imported (50 such banks) and a
# parameter comparison is searched over them, timed against listing the
# 2,000 (target: the search faster), with the peak memory of each run
# (bounded by one file, not by the library).
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 <tev binary>" >&2
  exit 2
fi
tev=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tevlibXXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"
python3 "$root/bench/library_bank.py" "$tev" "$root/examples/f2_lead.syx" 2000 0 bank.syx

# The wall time of a command in milliseconds, best of three.
best() {
  b=""
  for r in 1 2 3; do
    t0=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    t=$(((t1 - t0) / 1000000))
    if [ -z "$b" ] || [ "$t" -lt "$b" ]; then b=$t; fi
  done
  echo "$b"
}
# The peak resident memory of a command in KiB (GNU time), or "?".
peak() {
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1
  else
    echo "?"
  fi
}

echo "== Import against listing, a bank of 2,000 programs"
if command -v valgrind >/dev/null 2>&1; then
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tev" --all -n bank.syx \
    >/dev/null 2>all.log
  listing=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' all.log)
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tev" --library one.sqlite \
    --import bank.syx >/dev/null 2>import.log
  import=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' import.log)
  awk -v a="$listing" -v b="$import" 'BEGIN {
    printf "instructions, --all -n   %12d\n", a
    printf "instructions, --import   %12d\n", b
    printf "ratio import/listing     %12.2f    (target: at most 6)\n", b / a
  }'
else
  echo "(valgrind not installed: instruction counts skipped)"
fi

echo "== A library of 100,000 programs"
i=0
t0=$(date +%s%N)
while [ "$i" -lt 50 ]; do
  python3 "$root/bench/library_bank.py" "$tev" "$root/examples/f2_lead.syx" 2000 $((i * 2000)) part.syx
  "$tev" --library big.sqlite --import part.syx >/dev/null
  mv part.syx "part$i.syx"
  i=$((i + 1))
done
t1=$(date +%s%N)
printf "import of 50 banks      %8d ms (the bank maker included)\n" $(((t1 - t0) / 1000000))
printf "library file            %8d KiB\n" $(($(wc -c <big.sqlite) / 1024))
all=$(best "$tev" --all -n bank.syx)
few=$(best "$tev" --library big.sqlite --find 'Dly2 Delay>=25.500')
count=$("$tev" --library big.sqlite --find 'Dly2 Delay>=25.500' | tail -n +2 | wc -l)
printf "tev --all -n, 2,000     %8d ms\n" "$all"
printf -- "--find Delay>=25.500    %8d ms  (%d programs found; target: under the listing)\n" "$few" "$count"
many=$(best "$tev" --library big.sqlite --find 'Dly2 Delay>=20.000')
count=$("$tev" --library big.sqlite --find 'Dly2 Delay>=20.000' | tail -n +2 | wc -l)
printf -- "--find Delay>=20.000    %8d ms  (%d programs found)\n" "$many" "$count"
printf "peak memory, --all -n   %8s KiB\n" "$(peak "$tev" --all -n bank.syx)"
printf "peak memory, --import   %8s KiB  (one more bank into the 100,000)\n" \
  "$(peak "$tev" --library big.sqlite --import part0.syx bank.syx)"
printf "peak memory, --find     %8s KiB\n" "$(peak "$tev" --library big.sqlite --find 'Dly2 Delay>=20.000')"
