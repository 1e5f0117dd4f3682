#!/usr/bin/env bash
# A bounded fuzz run of one fuzz target.
# Usage: fuzz/run.sh <fuzz target binary> <seconds> [extra libFuzzer flags...]
#
# The targets: tev_fuzz (the whole conversion; its findings kept in
# fuzz/regressions/), tev_fuzz_midi (the MIDI modes; fuzz/midi_regressions/),
# tev_fuzz_json (--from-json on any bytes, with the dictionary
# fuzz/tev_program_json.dict; fuzz/json_regressions/) and tev_fuzz_text
# (listings for --from-listing and assignments for --set, with the dictionary
# fuzz/text.dict; fuzz/text_regressions/).
# Writes the seed corpus next to the binary, replays every earlier finding of
# the target, then fuzzes for the given time.  Exits non-zero on any crash,
# sanitizer report, leak, hang (10 s on one input) or broken run rule; the
# input that caused it is left in <build>/fuzz-artifacts/ (tev_fuzz_midi:
# fuzz-midi-artifacts/) and belongs with the target's regressions once the
# fault is fixed.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 <fuzz target binary> <seconds> [libFuzzer flags...]" >&2
  exit 2
fi
bin=$(realpath "$1")
seconds=$2
shift 2
root=$(realpath "$(dirname "$0")/..")
work=$(dirname "$bin")
target=$(basename "$bin")
case $target in
  tev_fuzz) prefix=fuzz regressions_dir=$root/fuzz/regressions ;;
  tev_fuzz_midi) prefix=fuzz-midi regressions_dir=$root/fuzz/midi_regressions ;;
  tev_fuzz_json) prefix=fuzz-json regressions_dir=$root/fuzz/json_regressions
    set -- -dict="$root/fuzz/tev_program_json.dict" "$@" ;;
  tev_fuzz_text) prefix=fuzz-text regressions_dir=$root/fuzz/text_regressions
    set -- -dict="$root/fuzz/text.dict" "$@" ;;
  *) echo "$0: unknown fuzz target $target" >&2; exit 2 ;;
esac
seeds=$work/$prefix-seeds
corpus=$work/$prefix-corpus
artifacts=$work/$prefix-artifacts
log=$work/$prefix.log

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

rm -rf "$seeds"
mkdir -p "$corpus" "$artifacts"
TEV_FUZZ_WRITE_SEEDS=$seeds TEV_FUZZ_EXAMPLES=$root/examples "$bin"

# Earlier findings first: each must now run clean.
regressions=()
if [ -d "$regressions_dir" ]; then
  while IFS= read -r -d '' f; do regressions+=("$f"); done \
    < <(find "$regressions_dir" -type f ! -name '*.md' -print0 | sort -z)
fi
if [ ${#regressions[@]} -gt 0 ]; then
  echo "$target: replaying ${#regressions[@]} regression inputs"
  "$bin" -timeout=10 "${regressions[@]}" >"$log" 2>&1 || {
    tail -n 80 "$log"
    echo "$target: a regression input fails again" >&2
    exit 1
  }
fi

echo "$target: fuzzing for ${seconds}s (log: $log)"
status=0
"$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=66000 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$@" \
  "$corpus" "$seeds" >"$log" 2>&1 || status=$?

# The last status line carries the executions, coverage and corpus size.
grep -E '^#[0-9]+' "$log" | tail -n 1 || true
grep -E '^stat::' "$log" || true
if [ $status -ne 0 ]; then
  tail -n 80 "$log"
  echo "$target: finding (exit $status); inputs in $artifacts" >&2
  exit 1
fi
echo "$target: no findings; corpus $(find "$corpus" -type f | wc -l) files"
