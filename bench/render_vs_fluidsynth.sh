#!/usr/bin/env bash
# Renders the four-track one-minute song of 16th notes with orelune-tool render and,
# from its exported MIDI file, with FluidSynth's own file renderer (same SoundFont,
# rate and FluidSynth's default effects), each RUNS times in turn, and prints the
# median wall time of each and their ratio. CPUS (taskset's list, such as 0-3) limits
# both to those processors: the render then takes one thread for each.
# Usage: bench/render_vs_fluidsynth.sh [BUILD_DIR] [RUNS] [MINUTES] [CPUS]  (needs Debian's fluidsynth)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
runs=${2:-5}
minutes=${3:-1}
cpus=${4:-}
pin=()
[[ -n "$cpus" ]] && pin=(taskset -c "$cpus")
font=/usr/share/sounds/sf2/default-GM.sf2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$here/sixteenths_song.py" "$work/song.orel" "$minutes"
"$build/orelune-tool" export "$work/song.orel" "$work/song.mid" >/dev/null 2>&1

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
ours=() theirs=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(seconds "${pin[@]}" "$build/orelune-tool" render "$work/song.orel" "$work/ours.wav" --soundfont "$font" --rate 48000)")
  theirs+=("$(seconds "${pin[@]}" fluidsynth -ni -r 48000 -F "$work/theirs.wav" "$font" "$work/song.mid")")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
o=$(median "${ours[@]}") t=$(median "${theirs[@]}")
echo "orelune-tool render: median ${o} s over $runs runs (${ours[*]})"
echo "fluidsynth -F:       median ${t} s over $runs runs (${theirs[*]})"
awk -v o="$o" -v t="$t" 'BEGIN {printf "ratio: %.2f\n", o / t}'
