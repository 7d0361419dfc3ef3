#!/usr/bin/env bash
# Screenshots of every level by two builds, side by side at half size: what a change to the renderer does to
# the look. Each level is played by the automatic player from a save past the tutorials and shot
# at the same game time by both builds (screenshot runs step a fixed 1/60 s, so both draw the
# same frame). Writes BEFORE | AFTER pairs, one row per level, into OUT (a PNG), and prints per
# level how many pixels differ by more than 2 % of a channel.
#
# Usage: bench/render/compare-shots.sh [-s WxH] [-t SECONDS] [-l "1 2 3 4 5"] BEFORE AFTER OUT.png
#
# Needs xvfb-run and ImageMagick (montage, compare).
set -euo pipefail
size=540x960 at=16 levels="1 2 3 4 5" fuzz=2%
while getopts "s:t:l:" opt; do
  case $opt in
    s) size=$OPTARG ;;
    t) at=$OPTARG ;;
    l) levels=$OPTARG ;;
    *) echo "usage: $0 [-s WxH] [-t SECONDS] [-l LEVELS] BEFORE AFTER OUT.png" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 3 ] || { echo "usage: $0 [-s WxH] [-t SECONDS] [-l LEVELS] BEFORE AFTER OUT.png" >&2; exit 2; }
before=$1 after=$2 out=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$before" progress set tut1 0 --save-dir "$work/save" > /dev/null
"$before" progress set tut2 0 --save-dir "$work/save" > /dev/null

shoot() {  # BUILD LEVEL FILE
  rm -rf "$work/run" && cp -r "$work/save" "$work/run"
  xvfb-run -a -s "-screen 0 ${size}x24" "$1" --level "$2" --autoplay --save-dir "$work/run" \
    --window "$size" --screenshot "$3" --at "$at" > /dev/null 2>&1
}

pairs=()
for level in $levels; do
  shoot "$before" "$level" "$work/before-$level.png"
  shoot "$after" "$level" "$work/after-$level.png"
  differ=$(compare -metric AE -fuzz "$fuzz" "$work/before-$level.png" "$work/after-$level.png" /dev/null 2>&1 || true)
  echo "level $level at $at s: $differ pixels differ (of $((${size%x*} * ${size#*x})))"
  pairs+=("$work/before-$level.png" "$work/after-$level.png")
done
montage "${pairs[@]}" -tile 2x -geometry 270x480+3+3 -background '#202020' "$out"
