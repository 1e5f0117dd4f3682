#!/bin/sh
# Whole-process figures of this build beside the previous release's, on the
# inputs where their costs part:
#
#   bench/release_comparison.sh <tev binary> [<release tev binary> [<label>]]
#
# 1. Message cutting: "tev --list" and "tev --all -n" over 1 MiB and 4 MiB of
#    cut program dump headers, 64 bytes each, every one a message that starts
#    with 0xF0 and is cut short by the next one (no 0xF7 anywhere).  Cutting
#    whose cost grows in step with the file takes about 4 times as long on
#    4 MiB as on 1 MiB (the target allows 5); cutting that searches the rest
#    of the file for each message's 0xF7 takes about 16 times as long.  The
#    instructions of this build's --list come from callgrind, which counts
#    the same on a busy machine.
# 2. "tev --all --json -n" over a bank of 1,000 of the largest dumps (each
#    after a 6-byte request message, as bench/process.sh lists them).
# 3. Peak memory (maximum resident set) of "tev --all --json -n" and
#    "tev --all -v" over 256 KiB of cut dumps (the largest dump cut to its
#    first 512 bytes, 512 times, each cut by the next) and over that bank.
# 4. Peak memory of every bank mode ("--all -n", "--all -v", "--all --json",
#    "--all -c", "--list" and "--split" into an empty directory) over four
#    files of 16 MiB, the most a bank mode reads: cut headers (the first 7
#    bytes of the largest dump, up to its identity bytes, 2,396,745 times),
#    cut dumps (its first 512 bytes, 32,768 times), lone 0xF0 bytes and 0xF0
#    0xF7 pairs.  Each runs once; the previous release's runs are stopped
#    after OLD_LIMIT seconds (10) and show the peak they had reached.  This
#    build's target: at most 64 MB each, the 16 MiB of the file included.
# 5. Instructions (callgrind) of one conversion of the largest dump
#    ("tev -n") and of "tev --all -n" over the bank of 1,000, both binaries
#    copied to paths of the same length and run in the same bare
#    environment: the C library's start-up reads the environment, whose
#    size and layout move its count by tens of instructions.
#
# Output goes to /dev/null; the two binaries write different text (this
# build's --all heads each program with a line of its own), so only costs are
# compared.  Each timed figure is the median of REPEAT runs (3), the two
# binaries alternating so that a change of load weighs on both alike; times
# and their ratios are wall clock and, after the slash, user plus system CPU,
# which a busy machine stretches less.  A run is stopped after LIMIT seconds
# (20) and shown as not finished.  Each run goes through bench/measure_run.cpp,
# built here with CXX (c++).  Without a release binary only this build's
# column is filled.  The largest dump is written by tev_bench, which sits
# beside tev.
set -eu

REPEAT=${REPEAT:-3}
LIMIT=${LIMIT:-20}
OLD_LIMIT=${OLD_LIMIT:-10}

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: $0 <tev binary> [<release tev binary> [<label>]]" >&2
  exit 2
fi
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
tev=$(absolute "$1")
[ -x "$tev" ] || { echo "$0: $1 is not an executable" >&2; exit 2; }
old=""
label=${3:-previous release}
if [ $# -ge 2 ] && [ -x "$2" ]; then
  old=$(absolute "$2")
fi
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/tevreleaseXXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
"$(dirname "$tev")/tev_bench" --write-dump="$work/dump.syx"
${CXX:-c++} -O2 -Wall -Wextra -o "$work/measure_run" "$here/measure_run.cpp"
cd "$work"

# Writes <count> copies of <file> to <out> by doubling a block: a few dozen
# appends instead of one per copy.
repeatFile() {
  cp "$1" block
  count=$2
  : >"$3"
  while [ "$count" -gt 0 ]; do
    if [ $((count % 2)) -eq 1 ]; then cat block >>"$3"; fi
    count=$((count / 2))
    if [ "$count" -gt 0 ]; then cat block block >block.next && mv block.next block; fi
  done
  rm -f block
}

# The first 64 and 512 bytes of the largest dump hold its 0xF0 and no 0xF7.
head -c 64 dump.syx >header.syx
repeatFile header.syx 16384 cut1.syx
repeatFile header.syx 65536 cut4.syx
head -c 512 dump.syx >cutdump.syx
repeatFile cutdump.syx 512 cutdumps.syx
printf '\360\176\000\006\001\367' >unit.syx
cat dump.syx >>unit.syx
repeatFile unit.syx 1000 bank.syx

# One run of <binary> <arguments...>, output to /dev/null; appends
# "<key> <which> <wall s> <cpu s> <max RSS KiB> <status>" to results.txt.
# Status 124: the run did not finish in LIMIT seconds.
runOnce() {
  key=$1
  which=$2
  shift 2
  echo "$key $which $(./measure_run "$LIMIT" "$@")" >>results.txt
}

# REPEAT alternating runs of the release and this build with the same
# arguments (1 run with "once" first); the release is not run again once it
# did not finish.
measure() {
  rounds=$REPEAT
  if [ "$1" = once ]; then rounds=1; shift; fi
  key=$1
  shift
  oldDone=""
  r=0
  while [ "$r" -lt "$rounds" ]; do
    if [ -n "$old" ] && [ -z "$oldDone" ]; then
      runOnce "$key" old "$old" "$@"
      if [ "$(tail -n 1 results.txt | awk '{ print $6 }')" = 124 ]; then oldDone=1; fi
    fi
    runOnce "$key" new "$tev" "$@"
    r=$((r + 1))
  done
}

: >results.txt
measure list1 --list cut1.syx
measure list4 --list cut4.syx
measure all1 --all -n cut1.syx
measure all4 --all -n cut4.syx
measure json --all --json -n bank.syx
measure once jsonCut --all --json -n cutdumps.syx
measure once verboseCut --all -v cutdumps.syx
measure once verbose --all -v bank.syx

# The 16 MiB files: <unit> repeated and cut at 16 MiB.
fill16() {
  repeatFile "$1" $((16777216 / $(wc -c <"$1") + 1)) long.syx
  head -c 16777216 long.syx >"$2"
  rm -f long.syx
}
head -c 7 dump.syx >head7.syx
fill16 head7.syx heads16.syx
fill16 cutdump.syx cutdumps16.syx
printf '\360' >lone.syx
fill16 lone.syx lone16.syx
printf '\360\367' >pair.syx
fill16 pair.syx pairs16.syx
for input in heads cutdumps lone pairs; do
  for mode in n v json c list split; do
    case $mode in
      n) set -- --all -n ;;
      v) set -- --all -v ;;
      json) set -- --all --json ;;
      c) set -- --all -c ;;
      list) set -- --list ;;
      split) set -- --split out ;;
    esac
    for which in old new; do
      binary=$tev
      limit=$((LIMIT * 6))
      if [ "$which" = old ]; then binary=$old; limit=$OLD_LIMIT; fi
      [ -n "$binary" ] || continue
      rm -rf out
      mkdir out
      echo "mem.$input.$mode $which $(./measure_run "$limit" "$binary" "$@" "${input}16.syx")" >>results.txt
    done
  done
done
rm -rf out

instructions() {
  env -i PATH="$PATH" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" >/dev/null \
    2>callgrind.log || true
  sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' callgrind.log
}
if command -v valgrind >/dev/null 2>&1; then
  echo "instr1 new $(instructions "$tev" --list cut1.syx)" >>results.txt
  echo "instr4 new $(instructions "$tev" --list cut4.syx)" >>results.txt
  mkdir -p new old
  cp "$tev" new/tev
  [ -z "$old" ] || cp "$old" old/tev
  for which in old new; do
    [ -x "$which/tev" ] || continue
    echo "instrOne $which $(instructions "$which/tev" -n dump.syx)" >>results.txt
    echo "instrBank $which $(instructions "$which/tev" --all -n bank.syx)" >>results.txt
  done
fi

echo "== Against $label: whole runs, median of $REPEAT, wall / CPU seconds; runs stopped after $LIMIT s"
[ -n "$old" ] || echo "(no release binary: its column is empty)"
awk -v limit="$LIMIT" -v oldLimit="$OLD_LIMIT" '
  { n = ++count[$1, $2]; wall[$1, $2, n] = $3; cpu[$1, $2, n] = $4
    if ($5 > rss[$1, $2]) rss[$1, $2] = $5
    if ($6 == 124) late[$1, $2] = 1 }
  # The median of the values of one key and binary.
  function median(a, k, w,    n, i, j, t, v) {
    n = count[k, w]
    for (i = 1; i <= n; i++) v[i] = a[k, w, i]
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return v[int((n + 1) / 2)]
  }
  function seconds(k, w) {
    if (!count[k, w]) return "-"
    if (late[k, w]) return sprintf("did not finish in %d s", limit)
    return sprintf("%.3f / %.3f s", median(wall, k, w), median(cpu, k, w))
  }
  function megabytes(k, w) {
    if (!count[k, w]) return "-"
    if (late[k, w]) return sprintf("did not finish in %d s", limit)
    return sprintf("%.1f MB", rss[k, w] * 1024 / 1e6)
  }
  # A peak of one run, also of one stopped at its limit.
  function peak(k, w) {
    if (!count[k, w]) return "-"
    if (late[k, w]) return sprintf("%.1f MB, stopped", rss[k, w] * 1024 / 1e6)
    return sprintf("%.1f MB", rss[k, w] * 1024 / 1e6)
  }
  # A count with its thousands apart: 154,486.
  function plain(k, w,    s, t) {
    if (!count[k, w]) return "-"
    s = sprintf("%d", wall[k, w, 1]); t = ""
    while (length(s) > 3) { t = "," substr(s, length(s) - 2) t; s = substr(s, 1, length(s) - 3) }
    return s t
  }
  function quotient(a, b) { return b > 0 ? sprintf("%.1f", a / b) : "-" }
  # The time of the second key over that of the first, wall and CPU.
  function ratio(k1, k2, w) {
    if (!count[k1, w] || !count[k2, w]) return "-"
    if (late[k2, w]) return sprintf("over %.0f", limit / median(wall, k1, w))
    return quotient(median(wall, k2, w), median(wall, k1, w)) " / " quotient(median(cpu, k2, w), median(cpu, k1, w))
  }
  function row(what, o, n, target) { printf "%-46s %-24s %-24s %s\n", what, o, n, target }
  function millions(x) { return sprintf("%.1f M", x / 1e6) }
  END {
    row("", "release", "this build", "target")
    print "Message cutting: 64-byte cut dump headers, no 0xF7"
    row("  --list, 1 MiB (16,384 messages)", seconds("list1", "old"), seconds("list1", "new"), "")
    row("  --list, 4 MiB (65,536 messages)", seconds("list4", "old"), seconds("list4", "new"), "")
    row("  --list, 4 MiB time / 1 MiB time", ratio("list1", "list4", "old"), ratio("list1", "list4", "new"), "this build: at most 5")
    row("  --all -n, 1 MiB", seconds("all1", "old"), seconds("all1", "new"), "")
    row("  --all -n, 4 MiB", seconds("all4", "old"), seconds("all4", "new"), "")
    row("  --all -n, 4 MiB time / 1 MiB time", ratio("all1", "all4", "old"), ratio("all1", "all4", "new"), "this build: at most 5")
    if (count["instr1", "new"]) {
      i1 = wall["instr1", "new", 1]; i4 = wall["instr4", "new", 1]
      row("  --list instructions, 1 MiB / 4 MiB", "", millions(i1) " / " millions(i4), "")
      row("  --list instructions, 4 MiB / 1 MiB", "", sprintf("%.2f", i4 / i1), "at most 5")
    }
    print "Bank of 1,000 of the largest dumps (3.4 MB)"
    row("  --all --json -n", seconds("json", "old"), seconds("json", "new"), "")
    s = "-"
    if (count["json", "old"] && !late["json", "old"])
      s = quotient(median(wall, "json", "old"), median(wall, "json", "new")) " / " quotient(median(cpu, "json", "old"), median(cpu, "json", "new")) " times faster"
    row("  speed-up, release time / this build time", "", s, "at least 4 times")
    print "Peak memory (maximum resident set)"
    row("  --all --json -n, 256 KiB of cut dumps", megabytes("jsonCut", "old"), megabytes("jsonCut", "new"), "this build: at most 64 MB")
    row("  --all -v, 256 KiB of cut dumps", megabytes("verboseCut", "old"), megabytes("verboseCut", "new"), "this build: at most 64 MB")
    row("  --all --json -n, bank of 1,000", megabytes("json", "old"), megabytes("json", "new"), "this build: at most 64 MB")
    row("  --all -v, bank of 1,000", megabytes("verbose", "old"), megabytes("verbose", "new"), "this build: at most 64 MB")
    print "Peak memory over 16 MiB files, one run each (release: stopped after " oldLimit " s)"
    split("heads cutdumps lone pairs", inputs, " ")
    split("n v json c list split", modes, " ")
    what["heads"] = "cut headers (7 bytes)"; what["cutdumps"] = "cut dumps (512 bytes)"
    what["lone"] = "lone 0xF0 bytes"; what["pairs"] = "0xF0 0xF7 pairs"
    args["n"] = "--all -n"; args["v"] = "--all -v"; args["json"] = "--all --json"
    args["c"] = "--all -c"; args["list"] = "--list"; args["split"] = "--split"
    for (i = 1; i <= 4; i++) for (j = 1; j <= 6; j++) {
      k = "mem." inputs[i] "." modes[j]
      row("  " args[modes[j]] ", " what[inputs[i]], peak(k, "old"), peak(k, "new"), "this build: at most 64 MB")
    }
    if (count["instrOne", "new"]) {
      print "Instructions (callgrind, same path length, bare environment)"
      row("  tev -n, the largest dump", plain("instrOne", "old"), plain("instrOne", "new"), "")
      row("  tev --all -n, bank of 1,000", plain("instrBank", "old"), plain("instrBank", "new"), "")
    }
  }' results.txt
