#!/usr/bin/env bash
# Renders the PNG sizes of the icon from desktop/icons/orelune.svg (needs
# rsvg-convert, Debian's librsvg2-bin). The PNGs are committed; run this after
# changing the SVG.
set -euo pipefail
cd "$(dirname "$0")/../desktop/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" orelune.svg -o "orelune-$size.png"
done
