#!/bin/sh
# Whole-process cost of one conversion, against the cost of starting a
# process that does nothing.
#
#   bench/process.sh <tev binary> [<dump file>]
#
# Without a dump file, the largest realistic dump (F33 on both chips, 255
# controller entries) is written by tev_bench, which sits beside tev.
# Prints the mean time of "tev -n <dump>" and of /bin/true, both started
# directly (no shell) 1,000 times each in the same run, and their ratio; then
# the instructions of one conversion (callgrind, start-up included), of one
# "tev --all -n" over a bank of 1,000 such dumps, and the heap peak of one
# conversion (massif).  RUNS overrides the 1,000, ROUNDS the
# number of alternating rounds they are split into (10).
set -eu

RUNS=${RUNS:-1000}
ROUNDS=${ROUNDS:-10}

if [ $# -lt 1 ]; then
  echo "usage: $0 <tev binary> [<dump file>]" >&2
  exit 2
fi
tev=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
[ -x "$tev" ] || { echo "$0: $1 is not an executable" >&2; exit 2; }
builddir=$(dirname "$tev")

# A fresh working directory: no "tev.dat" or side file applies.
work=$(mktemp -d "${TMPDIR:-/tmp}/tevprocXXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

if [ $# -ge 2 ]; then
  cp "$2" "$work/dump.syx"
  what=$(basename "$2")
else
  "$builddir/tev_bench" --write-dump="$work/dump.syx"
  what="largest dump (F33, 22 modules, 255 controller entries)"
fi
cd "$work"
"$tev" -n dump.syx >/dev/null || { echo "$0: tev failed on the dump" >&2; exit 1; }

echo "== Whole process: tev -n <$what> against /bin/true, $RUNS runs each"
if command -v hyperfine >/dev/null 2>&1; then
  # -N starts each command directly, without a shell, the same way for both.
  # The runs are split into rounds that alternate the two commands, so that
  # a change of load on the machine during the run weighs on both alike.
  method="hyperfine -N (direct fork and exec), $ROUNDS alternating rounds"
  per=$((RUNS / ROUNDS))
  : >rounds.txt
  r=0
  while [ "$r" -lt "$ROUNDS" ]; do
    hyperfine -N --warmup 20 --runs "$per" --style none --export-json round.json \
      "$tev -n dump.syx" "/bin/true" >hyperfine.log 2>&1 || { cat hyperfine.log; exit 1; }
    # The mean of each command in seconds, in the order given.
    sed -n 's/.*"mean": *\([0-9.eE+-]*\).*/\1/p' round.json | tr '\n' ' ' >>rounds.txt
    echo >>rounds.txt
    r=$((r + 1))
  done
  set -- $(awk '{ a += $1; b += $2; q = $1 / $2; if (NR == 1 || q < lo) lo = q; if (q > hi) hi = q }
                END { printf "%.0f %.0f %.3f %.3f", a / NR * 1e9, b / NR * 1e9, lo, hi }' rounds.txt)
  tev_ns=$1
  true_ns=$2
  spread="$3 to $4"
else
  # A timed loop of fork and exec from this shell, the same for both; the
  # shell's own share of each iteration counts on both sides.
  timeLoop() {
    t0=$(date +%s%N)
    i=0
    while [ "$i" -lt "$RUNS" ]; do
      "$@" >/dev/null
      i=$((i + 1))
    done
    t1=$(date +%s%N)
    echo $(((t1 - t0) / RUNS))
  }
  timeLoop "$tev" -n dump.syx >/dev/null
  tev_ns=$(timeLoop "$tev" -n dump.syx)
  true_ns=$(timeLoop /bin/true)
  spread=""
  method="shell loop (hyperfine not installed)"
fi
awk -v a="$tev_ns" -v b="$true_ns" -v s="$spread" -v m="$method" 'BEGIN {
  printf "method               %s\n", m
  printf "tev -n, mean         %8.1f us\n", a / 1000
  printf "/bin/true, mean      %8.1f us\n", b / 1000
  printf "ratio tev/true       %8.3f    (target: at most 1.0)\n", a / b
  if (s != "") printf "ratio per round      %s\n", s
}'

if ! command -v valgrind >/dev/null 2>&1; then
  echo "== valgrind not installed: instruction count and heap peak skipped"
  exit 0
fi

echo "== One conversion under valgrind"
valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tev" -n dump.syx \
  >/dev/null 2>callgrind.log || { cat callgrind.log; exit 1; }
instr=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' callgrind.log)
printf "instructions         %8d    (callgrind, start-up included; target: at most 1,000,000)\n" \
  "$instr"

# A bank: 1,000 of these dumps, each after a 6-byte request message, listed
# whole by one process.
i=0
: >bank.syx
while [ "$i" -lt 1000 ]; do
  printf '\360\176\000\006\001\367' >>bank.syx
  cat dump.syx >>bank.syx
  i=$((i + 1))
done
valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tev" --all -n bank.syx \
  >/dev/null 2>callgrind-bank.log || { cat callgrind-bank.log; exit 1; }
instr=$(sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' callgrind-bank.log)
printf "instructions, bank   %8d    (tev --all -n over 1,000 of them; target: under 150,000,000)\n" \
  "$instr"

# --from-listing over 16 MiB listings an attacker writes: commas in one
# entry, empty lines, one line without end, and the compact listing of the
# dump repeated (thousands of programs, their dumps written).  Each reports
# its wall time, its peak resident set (bench/measure_run.cpp) and status.
here=$(cd "$(dirname "$0")" && pwd)
if ${CXX:-c++} -O2 -o measure_run "$here/measure_run.cpp" 2>measure.log; then
  size=16777000
  header='QMX-7400 # Device ID
2.00.00 # Software Version
X # Program Name
F2 # Algorithm
'
  { printf '%sComp (' "$header"; head -c "$size" /dev/zero | tr '\000' ','; } >commas.tev
  head -c "$size" /dev/zero | tr '\000' '\n' >lines.tev
  { printf '%s' "$header"; head -c "$size" /dev/zero | tr '\000' 'x'; } >long.tev
  "$tev" -n dump.syx >one.tev 2>/dev/null || true
  : >programs.tev
  if [ -s one.tev ]; then
    one=$(wc -c <one.tev)
    n=$((size / one))
    # Doubling: a few appends make the 16 MiB.
    cp one.tev piece.tev
    count=1
    while [ $((count * 2)) -le "$n" ]; do cat piece.tev piece.tev >twice.tev; mv twice.tev piece.tev; count=$((count * 2)); done
    cp piece.tev programs.tev
  fi
  for input in commas lines long programs; do
    [ -s "$input.tev" ] || continue
    set -- $(./measure_run 600 "$tev" --from-listing "$input.tev")
    printf "from-listing, %-9s %6.1f s, peak %6.1f MB, status %s (16 MiB; target: at most 64 MB)\n" \
      "$input" "$1" "$(awk -v k="$3" 'BEGIN { print k / 1024 }')" "$4"
  done
  # --from-json over 16 MiB documents an attacker writes: brackets opened
  # and never closed, and an array of empty objects.
  head -c "$size" /dev/zero | tr '\000' '[' >brackets.json
  printf '{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},{},' >piece.json
  while [ "$(wc -c <piece.json)" -lt $((size / 2)) ]; do cat piece.json piece.json >twice.json; mv twice.json piece.json; done
  { printf '['; cat piece.json; printf '{}]'; } >objects.json
  for input in brackets objects; do
    set -- $(./measure_run 600 "$tev" --from-json "$input.json")
    printf "from-json, %-12s %6.1f s, peak %6.1f MB, status %s (16 MiB; target: at most 64 MB)\n" \
      "$input" "$1" "$(awk -v k="$3" 'BEGIN { print k / 1024 }')" "$4"
  done
else
  echo "from-listing and from-json peaks (skipped: bench/measure_run.cpp does not build)"
fi

# Valgrind cannot see malloc inside a fully static executable.  The same
# objects are then linked once more without -static, by the build's own link
# command, and the heap is measured on that twin.
heapbin=$tev
if [ -z "$(readelf -l "$tev" 2>/dev/null | grep INTERP)" ]; then
  heapbin=""
  link="$builddir/CMakeFiles/tev.dir/link.txt"
  if [ -f "$link" ]; then
    cmd=$(sed -e 's/ -static / /' -e "s# -o tev # -o $work/tev-dynamic #" "$link")
    if (cd "$builddir" && sh -c "$cmd") >link.log 2>&1; then heapbin="$work/tev-dynamic"; fi
  fi
fi
if [ -z "$heapbin" ]; then
  echo "heap peak            (skipped: static tev and no dynamic twin could be linked)"
  exit 0
fi
valgrind --tool=massif --pages-as-heap=no --massif-out-file=massif.out "$heapbin" -n dump.syx \
  >/dev/null 2>massif.log || { cat massif.log; exit 1; }
# The largest heap of all snapshots, allocator overhead included.
peak=$(awk -F= '/^mem_heap_B=/ { h = $2 } /^mem_heap_extra_B=/ { t = h + $2; if (t > m) m = t }
                END { print m + 0 }' massif.out)
note=""
[ "$heapbin" = "$tev" ] || note=", measured on the same objects linked dynamically"
awk -v p="$peak" -v n="$note" 'BEGIN {
  printf "heap peak            %8.1f KiB (massif, allocator overhead included%s; target: under 256 KiB)\n", p / 1024, n
}'
