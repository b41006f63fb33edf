#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the pictures and icons from their SVG sources (needs librsvg2-bin,
# imagemagick and fonts-liberation2). The results are committed; run this only
# after changing a source.
set -euo pipefail
cd "$(dirname "$0")"
out=..
IM=/usr/bin/convert
for name in parallel series; do
  rsvg-convert -w 145 -h 85 "$name.svg" -o /tmp/$name.png
  rsvg-convert -w 290 -h 170 "$name.svg" -o /tmp/$name@2x.png
  $IM /tmp/$name.png +dither -colors 256 PNG8:$out/$name.png
  $IM /tmp/$name@2x.png +dither -colors 256 PNG8:$out/$name@2x.png
done
for size in 16 32 48 64 128 256; do
  rsvg-convert -w $size -h $size icon.svg -o $out/icon-$size.png
done
# The Windows icon: one 32 x 32 image in 16 colours, no transparency.
$IM $out/icon-32.png -background '#00ffff' -alpha remove +dither -colors 16 -type Palette BMP3:/tmp/icon16.bmp
$IM /tmp/icon16.bmp $out/kalvora.ico
