#!/usr/bin/env bash
# The window renderer's frame rate on the sandbox at a phone's full-HD portrait size, under
# Mesa's software renderer pinned to two cores. Several builds are run interleaved, so that a
# busy machine weighs on each alike; prints each one's median, min and max frames per second,
# and of its last run the frame time that 99 % of frames stay within and the draw calls per
# frame (mean and most). Frames run unpaced (--unpaced: no vsync, no frame-rate cap), so the
# figure is what the machine can draw, not the game's 60 fps cap; only the frames of the scene
# the run ends in are timed, so a level's splash screen does not count.
#
# Usage: bench/render/window-fps.sh [-n RUNS] [-s WxH] [-f FRAMES] [-l LEVEL [-a]] RAILHOP [RAILHOP...]
#
# Without -l it runs the sandbox with the hold script; -l N runs level N (build index, 1 to 5)
# from a save past the tutorials, holding the screen from 2.2 s on, for 1500 frames unless -f
# says otherwise (the splash takes the first two seconds). With -a the automatic player drives
# the level instead of the hold: it stops at stations, switches and takes pickups as a player.
#
# Runs under a virtual X server (xvfb-run), both pinned with taskset to cores 0 and 1. When the
# shell may use real-time scheduling (root), the runs get it (chrt -f 10): on a shared machine
# the two cores are then the run's own while it lasts, which is what "two cores" means here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
runs=7 size=1080x1920 frames= level= autoplay=
while getopts "n:s:f:l:a" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    s) size=$OPTARG ;;
    f) frames=$OPTARG ;;
    l) level=$OPTARG ;;
    a) autoplay=1 ;;
    *) echo "usage: $0 [-n RUNS] [-s WxH] [-f FRAMES] [-l LEVEL [-a]] RAILHOP [RAILHOP...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ -n "$frames" ] || { if [ -n "$level" ]; then frames=1500; else frames=300; fi; }
[ $# -ge 1 ] || { echo "usage: $0 [-n RUNS] [-s WxH] [-f FRAMES] [-l LEVEL [-a]] RAILHOP [RAILHOP...]" >&2; exit 2; }
[ -z "$autoplay" ] || [ -n "$level" ] || { echo "$0: -a drives a level: give -l too" >&2; exit 2; }

priority=()
if chrt -f 10 true 2>/dev/null; then priority=(chrt -f 10); fi
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT

what=(--scene "$root/assets/scenes/sandbox.json" --input "$root/docs/sandbox-hold.jsonl")
if [ -n "$level" ]; then
  # Past the tutorials, so that the run drives from the start; the hold is at the screen's middle.
  "$1" progress set tut1 0 --save-dir "$save" > /dev/null
  "$1" progress set tut2 0 --save-dir "$save" > /dev/null
  width=${size%x*}; height=${size#*x}
  echo "{\"t\": 2.2, \"touch\": \"down\", \"x\": $((width / 2)), \"y\": $((height * 7 / 10))}" > "$save/hold.jsonl"
  what=(--level "$level" --input "$save/hold.jsonl")
  [ -z "$autoplay" ] || what=(--level "$level" --autoplay)
fi

one_run() {
  # A fresh copy of the save each run, so that no run starts from what the last one bought.
  rm -rf "$save/run" && mkdir -p "$save/run"
  if [ -n "$level" ]; then cp "$save"/progress.sqlite3* "$save/run/"; fi
  # "FPS DRAWCALLS MOSTCALLS SLOWMS"
  "${priority[@]}" taskset -c 0,1 xvfb-run -a -s "-screen 0 ${size}x24" \
    "$1" "${what[@]}" --save-dir "$save/run" --window "$size" --fps --unpaced --frames "$frames" 2>&1 |
    sed -n 's/.*ms (\([0-9.]*\) fps).*, \([0-9]*\) draw calls per frame (most \([0-9]*\)), 99 % of frames within \([0-9.]*\) ms.*/\1 \2 \3 \4/p'
}

declare -A results calls
for _ in $(seq "$runs"); do
  for b in "$@"; do
    read -r fps drawn most slow <<< "$(one_run "$b")"
    results[$b]+="$fps "
    calls[$b]="99 % within $slow ms, $drawn draw calls (most $most)"
  done
done
label=sandbox
[ -z "$level" ] || label="level $level${autoplay:+ (automatic player)}"
echo "$label at $size, $frames frames a run, $runs runs each, cores 0-1${priority:+, real-time priority}, load average $(cut -d' ' -f1-3 /proc/loadavg)"
for b in "$@"; do
  printf '%s\n' ${results[$b]} | sort -n | awk -v name="$b" '
    { v[NR] = $1 }
    END { printf "%-40s median %6.1f fps   min %6.1f   max %6.1f", name, v[int((NR + 1) / 2)], v[1], v[NR] }'
  echo "   ${calls[$b]}"
done
