#!/usr/bin/env bash
# Imports a MIDI file of N notes (default 1,000,000; bench/million_notes_mid.py) with
# orelune-tool import, writing the song file, and reads the same file with Python's
# mido (Debian's python3-mido), each RUNS times in turn, and prints the median wall
# time of each and their ratio.
# Usage: bench/midi_import_vs_mido.sh [BUILD_DIR] [RUNS] [NOTES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-5}
notes=${3:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/million_notes_mid.py" "$work/notes.mid" "$notes"
printf 'import sys, mido\nmido.MidiFile(sys.argv[1])\n' >"$work/mido_read.py"

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(seconds "$build/orelune-tool" import "$work/notes.mid" "$work/notes.orel")")
  theirs+=("$(seconds /usr/bin/python3 "$work/mido_read.py" "$work/notes.mid")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
o=$(median "${ours[@]}") t=$(median "${theirs[@]}")
echo "orelune-tool import: median ${o} s over $runs runs (${ours[*]})"
echo "mido.MidiFile:       median ${t} s over $runs runs (${theirs[*]})"
awk -v o="$o" -v t="$t" 'BEGIN {printf "ratio: %.3f\n", o / t}'
