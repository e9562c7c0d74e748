#!/bin/sh
# Draws the program icon, res/zentravo.ico: one 64 x 64 true-colour image with alpha, a gold coin
# with a "Z" on a rounded blue tile. Run it again after changing the drawing; the .ico is kept in
# the tree so that the build needs no image tools.
set -eu
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 64x64 xc:none \
  \( -size 64x64 gradient:'#3a7bd5-#1d3f7a' \) \
  \( -size 64x64 xc:none -fill white -draw 'roundrectangle 1,1 62,62 12,12' \) \
  -delete 0 -compose DstIn -composite \
  -compose Over \
  -fill '#0f2447' -draw 'circle 33,34 33,10' \
  -fill '#f5c242' -stroke '#b8860b' -strokewidth 2 -draw 'circle 32,32 32,9' \
  -fill none -stroke '#fff3c4' -strokewidth 1 -draw 'circle 32,32 32,13' \
  -stroke none -fill '#8a5a00' -font DejaVu-Sans-Bold -pointsize 30 -gravity center \
  -annotate +1+1 'Z' \
  -fill '#fffbe8' -annotate +0+0 'Z' \
  -define png:color-type=6 "$tmp/icon.png"
convert "$tmp/icon.png" -define icon:auto-resize=64 zentravo.ico
