#!/usr/bin/env bash
# Installs what Orelune needs, builds it and starts it. Usage: ./run.sh [song.orel]
# The program runs in the repository, whose config/, assets/, saves/ and exports/
# form its data tree; a song path is taken against the directory it was typed in.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
args=()
[[ $# -gt 0 ]] && args=("$(realpath -m -- "$1")")
"$here/scripts/install-deps.sh"
"$here/scripts/fetch-font.sh"
"$here/scripts/build.sh" "$here/build"
cd "$here"
exec "$here/build/orelune" "${args[@]+"${args[@]}"}"
