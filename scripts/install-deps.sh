#!/usr/bin/env bash
# Installs the Debian packages Orelune needs. Idempotent: apt skips what is present.
# Usage: scripts/install-deps.sh [--test]   (--test adds the tools the test suite drives)
set -euo pipefail

packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-ttf-dev librtmidi-dev libjack-jackd2-dev
          zlib1g-dev nlohmann-json3-dev libutf8proc-dev libgtest-dev libgmock-dev
          libbenchmark-dev libfluidsynth-dev fluid-soundfont-gm libsndfile1-dev nodejs npm)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(xvfb xauth xdotool jackd2 python3-mido clang libclang-rt-dev
             libgl1-mesa-dri x11-utils imagemagick timgm6mb-soundfont fluidsynth
             desktop-file-utils shared-mime-info dpkg-dev debhelper lintian)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm ships with nodejs on some machines; either gives us the npm command.
if command -v npm >/dev/null 2>&1; then
  filtered=()
  for p in "${missing[@]}"; do [[ "$p" == npm || "$p" == nodejs ]] || filtered+=("$p"); done
  missing=("${filtered[@]+"${filtered[@]}"}")
fi
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
