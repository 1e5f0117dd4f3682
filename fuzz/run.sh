#!/usr/bin/env bash
# A bounded fuzz run of the whole conversion.
# Usage: fuzz/run.sh <tev_fuzz binary> <seconds> [extra libFuzzer flags...]
#
# Writes the seed corpus next to the binary, replays every earlier finding in
# fuzz/regressions/, then fuzzes for the given time.  Exits non-zero on any
# crash, sanitizer report, leak, hang (10 s on one input) or broken run rule;
# the input that caused it is left in <build>/fuzz-artifacts/ and belongs in
# fuzz/regressions/ once the fault is fixed.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 <tev_fuzz binary> <seconds> [libFuzzer flags...]" >&2
  exit 2
fi
bin=$(realpath "$1")
seconds=$2
shift 2
root=$(realpath "$(dirname "$0")/..")
work=$(dirname "$bin")
seeds=$work/fuzz-seeds
corpus=$work/fuzz-corpus
artifacts=$work/fuzz-artifacts
log=$work/fuzz.log

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

rm -rf "$seeds"
mkdir -p "$corpus" "$artifacts"
TEV_FUZZ_WRITE_SEEDS=$seeds TEV_FUZZ_EXAMPLES=$root/examples "$bin"

# Earlier findings first: each must now run clean.
regressions=()
if [ -d "$root/fuzz/regressions" ]; then
  while IFS= read -r -d '' f; do regressions+=("$f"); done \
    < <(find "$root/fuzz/regressions" -type f ! -name '*.md' -print0 | sort -z)
fi
if [ ${#regressions[@]} -gt 0 ]; then
  echo "tev_fuzz: replaying ${#regressions[@]} regression inputs"
  "$bin" -timeout=10 "${regressions[@]}" >"$log" 2>&1 || {
    tail -n 80 "$log"
    echo "tev_fuzz: a regression input fails again" >&2
    exit 1
  }
fi

echo "tev_fuzz: fuzzing for ${seconds}s (log: $log)"
status=0
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=66000 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" \
  "$corpus" "$seeds" >"$log" 2>&1 || status=$?

# The last status line carries the executions, coverage and corpus size.
grep -E '^#[0-9]+' "$log" | tail -n 1 || true
grep -E '^stat::' "$log" || true
if [ $status -ne 0 ]; then
  tail -n 80 "$log"
  echo "tev_fuzz: finding (exit $status); inputs in $artifacts" >&2
  exit 1
fi
echo "tev_fuzz: no findings; corpus $(find "$corpus" -type f | wc -l) files"
