#!/usr/bin/env bash
# Draws the program icon: res/zentravo.ico with every size Explorer and the taskbar ask for at
# 100 to 200 % scale (16, 20, 24, 32, 40, 48, 64 and 256 pixels), and res/zentravo.png (256
# pixels) for the Linux menu entry. A gold coin with a "Z" on a rounded blue tile.
#
# One drawing, in a 64-unit square, drawn afresh at each size rather than shrunk from a large
# image, so that the small sizes stay sharp: below 32 pixels every coordinate falls on a whole
# pixel and the fine inner ring and the shadow are left out. The "Z" is a polygon, so no font
# is needed. Run it again after changing the drawing; the files are kept in the tree so that
# the build needs no image tools.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# scale SIZE X...: the design's coordinates at SIZE pixels, whole below 32 pixels
scale() {
  local size=$1
  shift
  echo "$@" | awk -v s="$size" '{
    for (i = 1; i <= NF; i++) {
      v = $i * s / 64
      if (s < 32) v = int(v + 0.5)
      printf "%s%s", (i > 1 ? " " : ""), v
    }
  }'
}

draw() {  # SIZE OUT.png
  local size=$1 out=$2 t c z stroke
  read -r -a t <<<"$(scale "$size" 1 1 62.5 62.5 12 12)"
  read -r -a c <<<"$(scale "$size" 32 32 32 9 33 34 33 10 32 13)"
  # The Z: top bar, diagonal, bottom bar, as one outline.
  read -r -a z <<<"$(scale "$size" 22 19 42 19 42 24.5 30 40 42 40 42 45 22 45 22 39.5 34 24 \
    22 24)"
  stroke=$(awk -v s="$size" 'BEGIN { w = 2 * s / 64; print (w < 1 ? 1 : w) }')
  # Below 32 pixels the Z is one dark solid shape: an outline would swallow its light inside.
  local shadow=() ring=() letter=(-stroke none -fill '#5a3800')
  if [ "$size" -ge 32 ]; then
    letter=(-stroke '#8a5a00' -strokewidth "$stroke" -fill '#fffbe8')
    shadow=(-fill '#0f2447' -draw "circle ${c[4]},${c[5]} ${c[6]},${c[7]}")
    ring=(-fill none -stroke '#fff3c4' -strokewidth "$(awk -v s="$size" 'BEGIN { print s / 64 }')"
          -draw "circle ${c[0]},${c[1]} ${c[0]},${c[9]}")
  fi
  convert -size "${size}x${size}" xc:none \
    \( -size "${size}x${size}" 'gradient:#3a7bd5-#1d3f7a' \) \
    \( -size "${size}x${size}" xc:none -fill white \
       -draw "roundrectangle ${t[0]},${t[1]} ${t[2]},${t[3]} ${t[4]},${t[5]}" \) \
    -delete 0 -compose DstIn -composite -compose Over \
    "${shadow[@]}" \
    -fill '#f5c242' -stroke '#b8860b' -strokewidth "$stroke" \
    -draw "circle ${c[0]},${c[1]} ${c[2]},${c[3]}" \
    "${ring[@]}" \
    "${letter[@]}" \
    -draw "polygon ${z[0]},${z[1]} ${z[2]},${z[3]} ${z[4]},${z[5]} ${z[6]},${z[7]} ${z[8]},${z[9]} ${z[10]},${z[11]} ${z[12]},${z[13]} ${z[14]},${z[15]} ${z[16]},${z[17]} ${z[18]},${z[19]}" \
    -depth 8 -define png:color-type=6 "$out"
}

sizes="16 20 24 32 40 48 64 256"
files=()
for size in $sizes; do
  draw "$size" "$tmp/icon-$size.png"
  files+=("$tmp/icon-$size.png")
done
convert "${files[@]}" zentravo.ico
convert "$tmp/icon-256.png" -strip -define png:exclude-chunks=date,time zentravo.png
identify zentravo.ico
