#!/usr/bin/env bash
# Places assets/RobotoMono-Regular.ttf from the npm registry unless it is already there.
set -euo pipefail
cd "$(dirname "$0")/.."
font=assets/RobotoMono-Regular.ttf
[[ -s "$font" ]] && exit 0

package="@expo-google-fonts/roboto-mono@0.4.2"
sha256="c3107268606cc6a5dae023b4436af6b9bba9789a76f7cd4fe5a60d3987d5b63d"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$package" >/dev/null)
tarball=$(ls "$work"/*.tgz)
echo "$sha256  $tarball" | sha256sum --check --quiet
tar -xzf "$tarball" -C "$work" package/400Regular/RobotoMono_400Regular.ttf
mkdir -p assets
mv "$work/package/400Regular/RobotoMono_400Regular.ttf" "$font.tmp"
mv "$font.tmp" "$font"
