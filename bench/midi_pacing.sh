#!/bin/sh
# The pacing of `tev --send --all`: a bank sent to the stand-in device on a
# JACK server of the script's own (jackd2's dummy back end, no sound hardware
# needed), against the time the bank takes on a MIDI cable plus the gaps.
#
#   bench/midi_pacing.sh <build directory> [<programs>]
#
# The build directory holds tev, tev-midi and tev_midi_peer.  The bank is
# <programs> (32) of the examples' program dumps in turn.  Prints the time
# from the first message's arrival to the last one's against the cable time
# of all but the last message plus the gaps between them (target: within
# 5 %), the shortest space between two arrivals, and the whole run of tev.
set -eu

if [ $# -lt 1 ]; then
  echo "usage: $0 <build directory> [<programs>]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
programs=${2:-32}
root=$(cd "$(dirname "$0")/.." && pwd)
for program in tev tev-midi tev_midi_peer; do
  if [ ! -x "$build/$program" ]; then
    echo "== MIDI pacing skipped: $build/$program is not built (RtMidi missing? Debian: librtmidi-dev)"
    exit 0
  fi
done
jackd=$(command -v jackd || true)
if [ -z "$jackd" ]; then
  echo "== MIDI pacing skipped: jackd is not installed (Debian: jackd2)"
  exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tevmidiXXXXXX")
server=tevbench-$$
jackd_pid=""
peer_pid=""
# The server is stopped with SIGTERM, so that it leaves JACK's table of
# servers; the peer before it.
cleanup() {
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null && wait "$peer_pid" 2>/dev/null
  [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
export JACK_DEFAULT_SERVER=$server

# Synchronous mode: on a busy machine a message comes late rather than not
# at all.
"$jackd" -S -t 5000 -n "$server" -r -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!

set -- f2_lead.syx f33_dual.syx u5_chorus_echo.syx
i=0
: >"$work/bank.syx"
while [ "$i" -lt "$programs" ]; do
  eval "example=\${$((i % 3 + 1))}"
  cat "$root/examples/$example" >>"$work/bank.syx"
  i=$((i + 1))
done

cd "$work"
"$build/tev_midi_peer" qmx record got.syx --max 600 >peer.out 2>peer.err &
peer_pid=$!
n=0
until grep -q ready peer.out 2>/dev/null; do
  n=$((n + 1))
  if [ "$n" -gt 200 ] || ! kill -0 "$peer_pid" 2>/dev/null; then
    echo "$0: the stand-in device did not come up" >&2
    cat peer.err jackd.log >&2
    exit 1
  fi
  sleep 0.1
done

t0=$(date +%s%N)
"$build/tev" --send qmx --all bank.syx
t1=$(date +%s%N)
wait "$peer_pid"
peer_pid=""
cmp -s got.syx bank.syx || { echo "$0: the device did not receive the bank as sent" >&2; exit 1; }

echo "== MIDI pacing: tev --send --all of $programs programs to a stand-in device on a JACK dummy server"
awk -v whole_ns=$((t1 - t0)) -v gap=0.1 '
  { at[NR] = $1; length_[NR] = $2; bytes += $2 }
  END {
    for (i = 1; i < NR; i++) {
      expected += length_[i] / 3125 + gap
      apart = at[i + 1] - at[i]
      if (i == 1 || apart < shortest) shortest = apart
    }
    measured = at[NR]
    printf "bank                 %d programs, %d bytes\n", NR, bytes
    printf "first to last        %8.3f s\n", measured
    printf "cable time + gaps    %8.3f s    (%d bytes at 3,125 a second, %d gaps of 100 ms)\n", \
      expected, bytes - length_[NR], NR - 1
    printf "difference           %+8.2f %%    (target: within 5 %%)\n", (measured / expected - 1) * 100
    printf "shortest space       %8.3f s    (between two arrivals; at least 0.100)\n", shortest
    printf "whole run of tev     %8.3f s    (start-up, the last message on the cable, closing)\n", \
      whole_ns / 1e9
  }' got.syx.times
