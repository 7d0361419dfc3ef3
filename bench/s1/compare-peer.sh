#!/usr/bin/env bash
# S1 side by side with the peer engine: both pinned to the same cores, runs interleaved (round
# k runs every variant of both once, so slow phases of a busy machine hit both alike), then
# the frame rates' medians and ranges and the ratio of the medians, as a markdown table.
#
# Usage: bench/s1/compare-peer.sh [path/to/railhop] [runs]
# Environment: CORES (default 2,3: the cores both are pinned to), PEER (the peer's run.sh,
# default ../shared/peers/godot/run.sh beside the repository), EXTRA=1 (also railhop with 4
# solver passes instead of 10, against the same peer runs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
railhop=${1:-$here/../../build/release/railhop}
runs=${2:-15}
cores=${CORES:-2,3}
peer=${PEER:-$here/../../../shared/peers/godot/run.sh}
[ -x "$peer" ] || peer=/work/shared/peers/godot/run.sh
layout=$here/s1-layout.json

# name | railhop arguments | the peer's environment
variants=(
  "8 wagons||"
  "50 wagons|--wagons 50|BENCH_WAGONS=50"
  "no dynamic boxes|--dynamic 0|BENCH_DYNAMIC=0"
  "boxes never sleep|--no-sleep|BENCH_SLEEP=0"
)
if [ "${EXTRA:-0}" = 1 ]; then
  variants+=(
    "8 wagons, 4 solver passes|--solver-iterations 4|"
    "boxes never sleep, 4 solver passes|--no-sleep --solver-iterations 4|BENCH_SLEEP=0"
  )
fi

fps() { tail -n 1 | sed -E 's/.*fps=([0-9.]+).*/\1/'; }
declare -A ours theirs
echo "railhop: $railhop; peer: $peer; cores $cores; $runs interleaved runs" >&2
for ((round = 1; round <= runs; round++)); do
  for v in "${variants[@]}"; do
    IFS='|' read -r name args envs <<<"$v"
    # shellcheck disable=SC2086
    ours[$name]+="$(taskset -c "$cores" "$railhop" bench s1 --layout "$layout" $args | fps) "
    # shellcheck disable=SC2086
    theirs[$name]+="$(env $envs taskset -c "$cores" "$peer" | fps) "
  done
  echo "round $round of $runs done" >&2
done

# median min max of a list of numbers
stats() { printf '%s\n' $1 | sort -g | awk '{v[NR] = $1} END {
  m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.0f %.0f %.0f", m, v[1], v[NR]}'; }

echo "| variant | railhop fps (median, range) | µs/frame | peer fps (median, range) | µs/frame | ratio |"
echo "|---|---|---|---|---|---|"
for v in "${variants[@]}"; do
  name=${v%%|*}
  read -r om omin omax <<<"$(stats "${ours[$name]}")"
  read -r pm pmin pmax <<<"$(stats "${theirs[$name]}")"
  awk -v n="$name" -v om="$om" -v omin="$omin" -v omax="$omax" -v pm="$pm" -v pmin="$pmin" -v pmax="$pmax" 'BEGIN {
    printf "| %s | %d (%d–%d) | %.1f | %d (%d–%d) | %.1f | %.1f× |\n", n, om, omin, omax, 1e6 / om, pm, pmin, pmax, 1e6 / pm, om / pm }'
done
