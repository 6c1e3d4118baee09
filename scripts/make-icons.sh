#!/usr/bin/env bash
# Renders data/icons/karvolin.svg into the PNG sizes of the hicolor icon theme (needs
# rsvg-convert from librsvg2-bin). Run it after changing the SVG and commit the PNGs.
set -euo pipefail
cd "$(dirname "$0")/../data/icons"
for size in 16 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}"
  rsvg-convert -w "$size" -h "$size" karvolin.svg -o "${size}x${size}/karvolin.png"
done
